#include "QtEventLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

namespace zonbel {

QtEventLoop::QtEventLoop() : start_(KernelTimers::clockNow()) {}

QtEventLoop::~QtEventLoop() {
  watches_.clear();
  notifier_.reset();
}

Millis QtEventLoop::now() const {
  return std::chrono::duration_cast<Millis>(KernelTimers::clockNow() - start_);
}

std::time_t QtEventLoop::wallTime() const { return std::time(nullptr); }

std::tm QtEventLoop::localTime() const {
  std::time_t seconds = wallTime();
  std::tm broken{};
  localtime_r(&seconds, &broken);
  return broken;
}

EventLoop::TimerId QtEventLoop::startTimer(Millis interval, bool repeating, Callback callback,
                                           std::string) {
  watchTimers();
  return timers_.start(moments_.startingPoint(), interval, repeating, std::move(callback));
}

void QtEventLoop::dispatchAt(std::chrono::nanoseconds moment, const Callback& callback) {
  moments_.next(moment);
  dispatch(callback);
}

void QtEventLoop::beforeDispatch() {
  watchBlocking();
  moments_.began(QThread::currentThread()->loopLevel());
}

void QtEventLoop::watchBlocking() {
  // A nested loop that goes to sleep is a wait, whether or not a handler of ours runs in it
  // (a box that the user closes). Made with the first handler: the loop may be made before
  // the Qt application that it runs on.
  if (watchesBlocking_) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_,
                   [this] { moments_.nestedLoopRan(); });
  watchesBlocking_ = true;
}

void QtEventLoop::outputLeft() { moments_.movedOnToNow(); }

void QtEventLoop::stopTimer(TimerId id) { timers_.stop(id); }

void QtEventLoop::watchTimers() {
  if (notifier_) return;
  notifier_ = std::make_unique<QSocketNotifier>(timers_.descriptor(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [this] { fireDue(); });
}

void QtEventLoop::fireDue() {
  if (std::optional<KernelTimers::Due> due = timers_.takeDue())
    dispatchAt(due->moment, due->callback);
}

EventLoop::WatchId QtEventLoop::watchDescriptor(int fd, Readiness readiness, Callback callback,
                                                std::string) {
  const WatchId id = nextWatch_++;
  auto notifier = std::make_unique<QSocketNotifier>(
      fd, readiness == Readiness::Readable ? QSocketNotifier::Read : QSocketNotifier::Write);
  QObject::connect(
      notifier.get(), &QSocketNotifier::activated, &context_,
      [this, callback = std::move(callback)] { dispatchAt(HandlerMoments::kUnknown, callback); });
  watches_[id] = std::move(notifier);
  return id;
}

void QtEventLoop::removeWatch(WatchId id) {
  auto found = watches_.find(id);
  if (found == watches_.end()) return;
  // The notifier may be inside its own signal now: Qt's loop deletes it later.
  found->second->setEnabled(false);
  found->second.release()->deleteLater();
  watches_.erase(found);
}

void QtEventLoop::setWatchEnabled(WatchId id, bool enabled) {
  if (auto found = watches_.find(id); found != watches_.end()) found->second->setEnabled(enabled);
}

void QtEventLoop::post(Callback callback, std::string) {
  QMetaObject::invokeMethod(
      &context_,
      [this, moment = moments_.startingPoint(), callback = std::move(callback)] {
        dispatchAt(moment, callback);
      },
      Qt::QueuedConnection);
}

bool QtEventLoop::runUntil(const std::function<bool()>& done) {
  if (done()) return true;
  if (quitRequested_) return false;
  QEventLoop loop;
  waits_.push_back(NestedWait{&done, &loop});
  loop.exec();
  waits_.pop_back();
  // The handler that waited goes on now, not at its event's moment.
  moments_.nestedLoopRan();
  return done();
}

void QtEventLoop::afterDispatch() {
  moments_.ended();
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
