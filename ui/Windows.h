#pragma once
// The program's three Qt windows, made and bound to its three forms: the main window, the
// log window and the About window. The log and About windows are registered with the
// application object, which shows them modally for their forms.
#include "app/Program.h"
#include "components/EventLoop.h"
#include "ui/AboutWindow.h"
#include "ui/FirstFieldFocus.h"
#include "ui/FormBinding.h"
#include "ui/LogWindow.h"
#include "ui/MainWindow.h"
#include "ui/QtApplication.h"
#include "ui/TouchHook.h"

namespace zonbel::ui {

class Windows {
 public:
  Windows(Program& program, EventLoop& loop, QtApplication& application);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Centred on the screen.
  void showMainWindow();

  MainWindow& mainWindow() { return main_; }
  LogWindow& logWindow() { return log_; }
  AboutWindow& aboutWindow() { return about_; }

 private:
  Program& program_;
  QtApplication& application_;
  MirrorServices services_;
  MainWindow main_;
  LogWindow log_;
  AboutWindow about_;
  // Made after the windows, so they are undone before the windows go.
  FormBinding mainBinding_;
  FormBinding logBinding_;
  FormBinding aboutBinding_;
  // After the bindings, so that it sees a key before the Enter handling takes it.
  TouchHook touch_;
  FirstFieldFocus firstField_;
};

}  // namespace zonbel::ui
