/*
 * Enters each control in its form's tab order and tells listeners of changes; the form alone holds
 * the focus.
 */
#include "Control.h"

#include "Form.h"

namespace zonbel {

Control::Control(Form& owner, std::string name, bool tabStop)
    : owner_(owner), name_(std::move(name)), tabStop_(tabStop) {
  owner_.addControl(*this);
}

void Control::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed();
  // Comes after changed(), so listeners know of the hiding before any OnExit runs.
  if (!visible_) owner_.controlHidden(*this);
}

bool Control::Focused() const { return owner_.ActiveControl() == this; }

void Control::SetFocus() { owner_.setActiveControl(this); }

void Control::changed() {
  for (auto& listener : listeners_) listener();
}

}  // namespace zonbel
