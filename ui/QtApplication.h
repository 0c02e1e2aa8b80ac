#pragma once
// The application object on Qt: the program file's path, message boxes, modal showing of the
// log and About windows, the warning beep, and the end of the program. Message boxes and
// modal windows run Qt's nested loop, so timers and modem events go on behind them.
#include <string>
#include <unordered_map>

#include "components/Application.h"
#include "components/EventLoop.h"

namespace zonbel::ui {

class ModalWindow;

class QtApplication : public Application {
 public:
  // Puts on the classic look (style, palette, fonts, icon). Needs the QApplication.
  explicit QtApplication(EventLoop& loop);
  ~QtApplication() override;
  QtApplication(const QtApplication&) = delete;
  QtApplication& operator=(const QtApplication&) = delete;

  std::string ExeName() const override;
  void MessageBox(const std::string& text, const std::string& caption, MessageIcon icon) override;
  // Shows the window registered for `form`; the form's Close() ends the showing.
  void ShowModal(Form& form) override;
  void Terminate() override;

  // The system's warning beep, for a key a field refuses.
  virtual void Beep();

  void registerModal(Form& form, ModalWindow& window);
  void unregisterModal(Form& form);

 private:
  EventLoop& loop_;
  std::unordered_map<const Form*, ModalWindow*> modals_;
};

}  // namespace zonbel::ui
