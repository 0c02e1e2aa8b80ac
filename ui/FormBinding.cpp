/*
 * Ties a form's controls to the widgets of a window. The constructor binds each control of the
 * form's tab order to the widget whose object name equals the control's name, and chains the tab
 * order last, because the chaining asks the bridge for widgets that binding has put there.
 */
#include "ui/FormBinding.h"

#include "components/Errors.h"

namespace zonbel::ui {

FormBinding::FormBinding(Form& form, QWidget& window, QWidget& focusHolder, Button& defaultButton,
                         const MirrorServices& services)
    : form_(form),
      window_(window),
      bridge_(form, window, focusHolder, services.loop),
      enter_(bridge_, defaultButton, services.loop) {
  window.setWindowTitle(QString::fromStdString(form.Caption()));
  enter_.watch(window);
  enter_.watch(focusHolder);
  for (Control* control : form.TabOrder()) bind(*control, services);
  setTabOrder();
}

void FormBinding::bind(Control& control, const MirrorServices& services) {
  auto* widget = window_.findChild<QWidget*>(QString::fromStdString(control.Name()));
  if (!widget) throw ProgramError("No widget for the control " + control.Name());
  MirrorControl(control, *widget, services);
  bridge_.add(control, *widget);
  enter_.watch(*widget);
  widget->setFocusPolicy(control.TabStop() ? Qt::StrongFocus : Qt::NoFocus);
}

void FormBinding::setTabOrder() {
  QWidget* previous = nullptr;
  for (Control* control : form_.TabOrder()) {
    // A control that is no tab stop leaves `previous` alone, so the stops on either side of it are
    // joined directly.
    if (!control->TabStop()) continue;
    QWidget* widget = bridge_.widgetOf(control);
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

}  // namespace zonbel::ui
