#include "Form.h"

#include "Control.h"

namespace zonbel {

Form::Form(std::string caption) : caption_(std::move(caption)) {}

void Form::setActiveControl(Control* control) {
  if (control == activeControl_) return;
  Control* left = activeControl_;
  activeControl_ = control;
  if (onFocusChanged) onFocusChanged();
  if (left && left->OnExit) left->OnExit();
}

void Form::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active_ && activeControl_ && !activeControl_->Visible()) setActiveControl(nullptr);
}

void Form::controlHidden(Control& control) {
  // The focus goes to the window itself, as with the form library; only an active window
  // can move it, an inactive one keeps it on the hidden control until it is activated.
  if (activeControl_ == &control && active_) setActiveControl(nullptr);
}

void Form::Close() {
  closeRequested_ = true;
  if (onCloseRequested) onCloseRequested();
}

}  // namespace zonbel
