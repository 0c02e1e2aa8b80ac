#pragma once
// Notes the moment a widget has been painted for the first time: the time to shown.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

namespace zonbel::bench {

class FirstPaint : public QObject {
 public:
  // `painted` runs once the first paint of `widget` is over, in the next turn of the loop.
  FirstPaint(QWidget& widget, std::function<void()> painted) : painted_(std::move(painted)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] { painted_(); });
    }
    return false;
  }

 private:
  std::function<void()> painted_;
  bool seen_ = false;
};

}  // namespace zonbel::bench
