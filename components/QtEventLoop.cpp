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

EventLoop::TimerId QtEventLoop::startTimer(Millis interval, bool repeating, Callback callback,
                                           std::string) {
  TimerId id = nextId_++;
  auto timer = std::make_unique<QTimer>();
  // Coarse timers were measured 0.46 s late on 10 s; the countdown needs the second exact.
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(!repeating);
  timer->setInterval(static_cast<int>(interval.count()));
  QObject::connect(timer.get(), &QTimer::timeout, &context_, [this, id] { fire(id); });
  timer->start();
  callbacks_[id] = std::move(callback);
  timers_[id] = std::move(timer);
  return id;
}

void QtEventLoop::fire(TimerId id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  Callback callback = callbacks_[id];
  if (found->second->isSingleShot()) {
    // The QTimer is inside its own signal: let Qt delete it once the signal is over.
    found->second.release()->deleteLater();
    timers_.erase(found);
    callbacks_.erase(id);
  }
  dispatch(callback);
}

void QtEventLoop::stopTimer(TimerId id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second->stop();
  found->second.release()->deleteLater();
  timers_.erase(found);
  callbacks_.erase(id);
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
