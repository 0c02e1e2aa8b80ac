/*
 * Filters the key presses of the widgets given to watch and turns a plain Enter into a button's
 * Click through the event loop. The bridge tells which control has the focus. The bridge, the
 * default button and the loop are held by reference and must outlive this object.
 */
#include "ui/EnterKey.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "ui/FocusBridge.h"

namespace zonbel::ui {

namespace {

bool isEnter(const QKeyEvent& key) {
  const bool enterKey = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  // The keypad's Enter carries KeypadModifier, so that one is ignored; Shift or Ctrl with Enter
  // does not count.
  return enterKey && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool takesEnterItself(QWidget& widget) {
  return qobject_cast<QPlainTextEdit*>(&widget) || qobject_cast<QTextEdit*>(&widget);
}

bool canPress(const QWidget* button) { return button && button->isVisible() && button->isEnabled(); }

}  // namespace

EnterKey::EnterKey(const FocusBridge& bridge, Button& defaultButton, EventLoop& loop)
    : bridge_(bridge), defaultButton_(defaultButton), loop_(loop) {}

void EnterKey::watch(QWidget& widget) { widget.installEventFilter(this); }

Button* EnterKey::buttonFor(QWidget& focused) const {
  if (auto* focusedButton = dynamic_cast<Button*>(bridge_.controlOf(&focused))) return focusedButton;
  // With the default button hidden or disabled there is nothing to press, and the key goes on to
  // the widget.
  return canPress(bridge_.widgetOf(&defaultButton_)) ? &defaultButton_ : nullptr;
}

bool EnterKey::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !isEnter(*static_cast<QKeyEvent*>(event))) return false;
  auto& focused = *static_cast<QWidget*>(watched);
  if (takesEnterItself(focused)) return false;
  Button* pressed = buttonFor(focused);
  if (!pressed) return false;
  loop_.dispatch([pressed] { pressed->Click(); });
  return true;
}

}  // namespace zonbel::ui
