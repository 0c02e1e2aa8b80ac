#pragma once
// Binds a form to the window that shows it: each control to the widget of its name (its
// properties, visibility and focus), the tab order, Enter and the window's caption.
#include <QWidget>

#include "components/Controls.h"
#include "components/Form.h"
#include "ui/ControlMirrors.h"
#include "ui/EnterKey.h"
#include "ui/FocusBridge.h"

namespace zonbel::ui {

class FormBinding {
 public:
  FormBinding(Form& form, QWidget& window, QWidget& focusHolder, Button& defaultButton,
              const MirrorServices& services);

  const FocusBridge& focus() const { return bridge_; }

 private:
  void bind(Control& control, const MirrorServices& services);
  void setTabOrder();

  Form& form_;
  QWidget& window_;
  FocusBridge bridge_;
  EnterKey enter_;
};

}  // namespace zonbel::ui
