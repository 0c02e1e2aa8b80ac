#pragma once
// A modal window made, and bound to its form, the first time it is shown or asked for: the
// program starts without building the windows it does not show (the log and About windows).
// The binding mirrors the form as it stands then, so nothing the form did before is lost.
#include <QWidget>
#include <functional>
#include <memory>

#include "components/Controls.h"
#include "components/Form.h"
#include "ui/FormBinding.h"
#include "ui/ModalWindow.h"

namespace zonbel::ui {

template <class Window>
class LazyDialog final : public ModalWindow {
 public:
  // `made` runs once the window is made and bound, before it is first shown.
  LazyDialog(QWidget& parent, Form& form, Button& defaultButton, const MirrorServices& services,
             std::function<void(QWidget&)> made)
      : parent_(parent),
        form_(form),
        defaultButton_(defaultButton),
        services_(services),
        made_(std::move(made)) {}

  Window& window() {
    if (!window_) {
      window_ = std::make_unique<Window>(&parent_);
      binding_ =
          std::make_unique<FormBinding>(form_, *window_, *window_, defaultButton_, services_);
      if (made_) made_(*window_);
    }
    return *window_;
  }
  bool made() const { return window_ != nullptr; }

  void runModal() override { window().runModal(); }
  // A window never made was never shown: nothing to close.
  void endModal() override {
    if (window_) window_->endModal();
  }

 private:
  QWidget& parent_;
  Form& form_;
  Button& defaultButton_;
  const MirrorServices& services_;
  std::function<void(QWidget&)> made_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<FormBinding> binding_;  // after the window: undone before the window goes
};

}  // namespace zonbel::ui
