#pragma once
// A window of the form library: its controls in tab order, the control with the focus, whether
// it is the active window, and closing it (which ends its modal showing).
#include <functional>
#include <string>
#include <vector>

namespace zonbel {

class Control;

class Form {
 public:
  explicit Form(std::string caption);
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }

  // The controls in tab order (the order in which they were made, unless set).
  const std::vector<Control*>& TabOrder() const { return tabOrder_; }
  void setTabOrder(std::vector<Control*> order) { tabOrder_ = std::move(order); }

  Control* ActiveControl() const { return activeControl_; }
  // Moves the focus. The control that loses it runs its OnExit, inside this call.
  void setActiveControl(Control* control);

  // Whether this is the active window. A hidden control that kept the focus while the window
  // was inactive loses it, and runs its OnExit, when the window is next activated.
  bool Active() const { return active_; }
  void setActive(bool active);

  // Asks the window to close; a modal showing ends. The ui layer or a test double listens.
  void Close();
  std::function<void()> onCloseRequested;
  bool CloseRequested() const { return closeRequested_; }
  void clearCloseRequest() { closeRequested_ = false; }

  // For the ui layer: runs after the focus moved, so the widgets can follow.
  std::function<void()> onFocusChanged;

  // Called by Control.
  void addControl(Control& control) { tabOrder_.push_back(&control); }
  void controlHidden(Control& control);

 private:
  std::string caption_;
  std::vector<Control*> tabOrder_;
  Control* activeControl_ = nullptr;
  bool active_ = false;
  bool closeRequested_ = false;
};

}  // namespace zonbel
