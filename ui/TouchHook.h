#pragma once
// Reports the user's key presses and mouse clicks in a window to the program, whichever of the
// window's widgets receives them: the auto-confirm counts its five minutes from the user's
// last touch. The touches of one moment (a click that a label passes on to its parent, the
// press and double click of one double click) make one report, right after the widget has
// handled them.
#include <QObject>
#include <functional>

#include "components/EventLoop.h"
#include "components/Lifetime.h"

class QWidget;

namespace zonbel::ui {

class TouchHook : public QObject {
 public:
  // Watches `window` and every widget in it; `touched` runs through the dispatch point.
  TouchHook(QWidget& window, EventLoop& loop, std::function<void()> touched);
  // Watches `window` and its widgets as well: a window made after the hook.
  void watch(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EventLoop& loop_;
  std::function<void()> touched_;
  bool pending_ = false;
  Lifetime lifetime_;  // a report still posted when the hook goes finds it gone
};

}  // namespace zonbel::ui
