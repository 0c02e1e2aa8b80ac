#include "ui/FocusBridge.h"

#include <QApplication>
#include <QFocusEvent>

#include "components/ScopedValue.h"

namespace zonbel::ui {

namespace {

// The focus went to another window or into a menu and will come back: no move of the form's.
bool isPassing(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
         reason == Qt::MenuBarFocusReason;
}

}  // namespace

FocusBridge::FocusBridge(Form& form, QWidget& window, QWidget& holder, EventLoop& loop)
    : form_(form), window_(&window), holder_(&holder), loop_(loop) {
  window.installEventFilter(this);
  form_.onFocusChanged = [this] { followForm(); };
}

FocusBridge::~FocusBridge() { form_.onFocusChanged = nullptr; }

void FocusBridge::add(Control& control, QWidget& widget) {
  controls_[&widget] = &control;
  widgets_[&control] = &widget;
  widget.installEventFilter(this);
  control.subscribe([self = QPointer<FocusBridge>(this), &control] {
    if (self) self->mirrorVisibility(control);
  });
  mirrorVisibility(control);
}

Control* FocusBridge::controlOf(const QWidget* widget) const {
  auto found = controls_.find(widget);
  return found == controls_.end() ? nullptr : found->second;
}

QWidget* FocusBridge::widgetOf(const Control* control) const {
  auto found = widgets_.find(control);
  return found == widgets_.end() ? nullptr : found->second.data();
}

template <class Move>
void FocusBridge::quietly(Move move) {
  ScopedValue quiet(quiet_, true);
  move();
}

void FocusBridge::mirrorVisibility(Control& control) {
  QWidget* widget = widgetOf(&control);
  if (!widget || widget->isHidden() == !control.Visible()) return;
  // Hiding the focus widget makes Qt pass the focus on; the form says where it goes instead.
  const bool hadFocus = window_ && window_->focusWidget() == widget;
  quietly([&] { widget->setVisible(control.Visible()); });
  if (hadFocus && form_.ActiveControl() != &control) followForm();
}

void FocusBridge::followForm() {
  Control* active = form_.ActiveControl();
  QWidget* target = active ? widgetOf(active) : holder_.data();
  // A hidden control keeps the focus of an inactive window until it is activated again.
  if (!target || target->isHidden() || !window_) return;
  if (window_->focusWidget() == target) return;
  quietly([&] { target->setFocus(Qt::OtherFocusReason); });
}

void FocusBridge::tellForm(const std::function<void()>& change) {
  if (!quiet_) loop_.dispatch(change);
}

void FocusBridge::activationChanged(bool active) {
  // A control hidden while the window was inactive loses the focus now, inside this call.
  loop_.dispatch([this, active] { form_.setActive(active); });
}

void FocusBridge::focusArrived(QWidget& widget) {
  Control* control = controlOf(&widget);
  tellForm([this, control] { form_.setActiveControl(control); });
}

void FocusBridge::focusLeft(const QFocusEvent& event) {
  if (isPassing(event.reason())) return;
  // A move to another control is told by that control's FocusIn.
  if (controlOf(QApplication::focusWidget())) return;
  tellForm([this] { form_.setActiveControl(nullptr); });
}

bool FocusBridge::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (watched == window_) activationChanged(event->type() == QEvent::WindowActivate);
      break;
    case QEvent::FocusIn:
      if (controlOf(static_cast<QWidget*>(watched))) focusArrived(*static_cast<QWidget*>(watched));
      break;
    case QEvent::FocusOut:
      if (controlOf(static_cast<QWidget*>(watched))) focusLeft(*static_cast<QFocusEvent*>(event));
      break;
    default:
      break;
  }
  return false;
}

}  // namespace zonbel::ui
