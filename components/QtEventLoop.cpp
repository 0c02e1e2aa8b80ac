#include "QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

namespace zonbel {

QtEventLoop::QtEventLoop() { clock_.start(); }

QtEventLoop::~QtEventLoop() = default;

Millis QtEventLoop::now() const { return Millis(clock_.elapsed()); }

std::time_t QtEventLoop::wallTime() const { return std::time(nullptr); }

std::tm QtEventLoop::localTime() const {
  std::time_t seconds = wallTime();
  std::tm broken{};
  localtime_r(&seconds, &broken);
  return broken;
}

std::chrono::nanoseconds QtEventLoop::preciseNow() const {
  return std::chrono::nanoseconds(clock_.nsecsElapsed());
}

EventLoop::TimerId QtEventLoop::startTimer(Millis interval, bool repeating, Callback callback,
                                           std::string) {
  TimerId id = nextId_++;
  auto qtimer = std::make_unique<QTimer>();
  // Coarse timers were measured 0.46 s late on 10 s; the countdown needs the second exact.
  qtimer->setTimerType(Qt::PreciseTimer);
  qtimer->setSingleShot(true);
  QObject::connect(qtimer.get(), &QTimer::timeout, &context_, [this, id] { fire(id); });
  Timer& timer = timers_[id] = Timer{preciseNow() + interval, interval, repeating,
                                     std::move(callback), std::move(qtimer)};
  arm(timer);
  return id;
}

void QtEventLoop::arm(Timer& timer) {
  using namespace std::chrono;
  nanoseconds left = timer.due - preciseNow();
  if (left < nanoseconds(0)) left = nanoseconds(0);
  // Far from due: aim early by more than the kernel's slack. Near: the last hop, rounded up.
  nanoseconds aim = left > milliseconds(20) ? left - left / 500 - milliseconds(1) : left;
  timer.qtimer->start(static_cast<int>(ceil<milliseconds>(aim).count()));
}

void QtEventLoop::fire(TimerId id) {
  using namespace std::chrono;
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  Timer& timer = found->second;
  nanoseconds now = preciseNow();
  if (timer.due - now > microseconds(500)) {
    arm(timer);
    return;
  }
  Callback callback = timer.callback;
  if (timer.repeating) {
    // The next tick keeps the rhythm; ticks missed while a handler ran are dropped.
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = now + timer.interval;
    arm(timer);
  } else {
    // The QTimer is inside its own signal: let Qt delete it once the signal is over.
    timer.qtimer.release()->deleteLater();
    timers_.erase(found);
  }
  dispatch(callback);
}

void QtEventLoop::stopTimer(TimerId id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second.qtimer->stop();
  found->second.qtimer.release()->deleteLater();
  timers_.erase(found);
}

void QtEventLoop::post(Callback callback, std::string) {
  QMetaObject::invokeMethod(
      &context_, [this, callback = std::move(callback)] { dispatch(callback); },
      Qt::QueuedConnection);
}

bool QtEventLoop::runUntil(const std::function<bool()>& done) {
  if (done()) return true;
  if (quitRequested_) return false;
  QEventLoop loop;
  waits_.push_back(NestedWait{&done, &loop});
  loop.exec();
  waits_.pop_back();
  return done();
}

void QtEventLoop::afterDispatch() {
  // Only the innermost wait can end now; an outer one is looked at when control returns.
  if (!waits_.empty() && (*waits_.back().done)()) waits_.back().loop->quit();
}

void QtEventLoop::quit() {
  quitRequested_ = true;
  for (auto& wait : waits_) wait.loop->quit();
  QCoreApplication::exit(0);
}

int QtEventLoop::exec() {
  if (quitRequested_) return 0;
  return QCoreApplication::exec();
}

}  // namespace zonbel
