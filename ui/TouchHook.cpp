/*
 * Filters the events of a window and its child widgets, and turns a key press or click into one
 * posted call of the callback; pending_ holds back further reports until that call runs.
 */
#include "ui/TouchHook.h"

#include <QEvent>
#include <QWidget>

namespace zonbel::ui {

namespace {

bool isTouch(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return true;
    default:
      return false;
  }
}

}  // namespace

TouchHook::TouchHook(QWidget& window, EventLoop& loop, std::function<void()> touched)
    : loop_(loop), touched_(std::move(touched)) {
  watch(window);
}

void TouchHook::watch(QWidget& window) {
  window.installEventFilter(this);
  for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TouchHook::eventFilter(QObject*, QEvent* event) {
  if (!isTouch(*event) || pending_) return false;
  pending_ = true;
  // pending_ is cleared before the callback, so a touch arriving while it runs posts a new report.
  loop_.post(lifetime_.guard([this] {
               pending_ = false;
               if (touched_) touched_();
             }),
             "touch");
  return false;  // the widget still gets its key or click
}

}  // namespace zonbel::ui
