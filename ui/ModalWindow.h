#pragma once
// A window that a form is shown in modally (the log and About windows).

namespace zonbel::ui {

class ModalWindow {
 public:
  virtual ~ModalWindow() = default;
  // Shows the window and returns once it has closed; events go on meanwhile.
  virtual void runModal() = 0;
  // Closes it: the form asked to close.
  virtual void endModal() = 0;
};

}  // namespace zonbel::ui
