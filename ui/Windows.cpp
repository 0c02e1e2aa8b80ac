/*
 * Binds the Qt windows to the program's forms and links them both ways: closing and touches go
 * from the main window to the program, and Form1's close request goes to the window.
 */
#include "ui/Windows.h"

#include <QMenuBar>

#include "ui/MenuBar.h"
#include "ui/Placement.h"

namespace zonbel::ui {

namespace {

// Runs inside mainBinding_'s initialiser, so the menu is built and the size fixed before the
// binding's constructor starts.
MainWindow& withMenu(MainWindow& window, TForm1& form, EventLoop& loop) {
  BuildMenuBar(*window.menuBar(), form.MainMenu1, loop);
  window.fixSize();
  return window;
}

}  // namespace

// touch_ is constructed after log_ and about_, so their callbacks must not run before it exists.
Windows::Windows(Program& program, EventLoop& loop, QtApplication& application)
    : program_(program),
      application_(application),
      services_{loop, [&application] { application.Beep(); }},
      mainBinding_(program.Form1, withMenu(main_, program.Form1, loop), main_.clientArea(),
                   program.Form1.BitBtn2, services_),
      log_(main_, program.Form2, program.Form2.BitBtn2, services_,
           [this](QWidget& made) { touch_.watch(made); }),
      about_(main_, program.AboutBox, program.AboutBox.OKButton, services_,
             [this](QWidget& made) { touch_.watch(made); }),
      touch_(main_, loop, [&program] { program.Form1.UserTouched(); }),
      firstField_(program.Form1, loop) {
  main_.onClose = [&loop, &application] { loop.dispatch([&application] { application.Terminate(); }); };
  program.Form1.onCloseRequested = [this] { main_.close(); };
  application.registerModal(program.Form2, log_);
  application.registerModal(program.AboutBox, about_);
}

// The body runs before the members are destroyed, so both dialogs still exist while they are
// unregistered.
Windows::~Windows() {
  application_.unregisterModal(program_.AboutBox);
  application_.unregisterModal(program_.Form2);
  program_.Form1.onCloseRequested = nullptr;
}

void Windows::showMainWindow() {
  CentreOnScreen(main_);
  main_.show();
}

}  // namespace zonbel::ui
