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
    : loop_(loop), report_(std::make_shared<Report>(Report{std::move(touched)})) {
  window.installEventFilter(this);
  for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TouchHook::eventFilter(QObject*, QEvent* event) {
  if (!isTouch(*event) || report_->pending) return false;
  report_->pending = true;
  loop_.post(
      [weak = std::weak_ptr<Report>(report_)] {
        std::shared_ptr<Report> report = weak.lock();
        if (!report) return;
        report->pending = false;
        if (report->touched) report->touched();
      },
      "touch");
  return false;  // the widget still gets its key or click
}

}  // namespace zonbel::ui
