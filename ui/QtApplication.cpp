/*
 * Carries out the application's requests with Qt. Forms know nothing of their windows:
 * registerModal pairs the two, ShowModal looks the window up and blocks in its runModal, and the
 * form's close request travels back through onCloseRequested to endModal.
 */
#include "ui/QtApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "components/Errors.h"
#include "components/Form.h"
#include "ui/ClassicLook.h"
#include "ui/ModalWindow.h"

namespace zonbel::ui {

QtApplication::QtApplication(EventLoop& loop) : loop_(loop) {
  InstallClassicLook();
  // The program ends by Terminate alone (Exit, or the main window's close box), never
  // because Qt saw its last window close.
  QApplication::setQuitOnLastWindowClosed(false);
}

QtApplication::~QtApplication() = default;

std::string QtApplication::ExeName() const {
  return QCoreApplication::applicationFilePath().toStdString();
}

void QtApplication::MessageBox(const std::string& text, const std::string& caption,
                               MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void QtApplication::ShowModal(Form& form) {
  auto found = modals_.find(&form);
  // Showing an unregistered form is a programming error and throws.
  if (found == modals_.end()) throw ProgramError("No window shows " + form.Caption());
  // Dropped before the window runs, so that no request from an earlier showing is still standing.
  form.clearCloseRequest();
  found->second->runModal();
}

void QtApplication::Terminate() { loop_.quit(); }

void QtApplication::Beep() { QApplication::beep(); }

void QtApplication::registerModal(Form& form, ModalWindow& window) {
  // Only the addresses are kept, so form and window must both live until unregisterModal.
  // Registering a form again replaces its window.
  modals_[&form] = &window;
  form.onCloseRequested = [&window] { window.endModal(); };
}

void QtApplication::unregisterModal(Form& form) {
  modals_.erase(&form);
  form.onCloseRequested = nullptr;
}

}  // namespace zonbel::ui
