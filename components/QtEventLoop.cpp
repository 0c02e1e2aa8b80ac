#include "QtEventLoop.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>

namespace zonbel {

namespace {

// Timers and time-outs count on the clock that goes on while the machine sleeps: a countdown
// that ends during a suspend ends at the resume, not a suspend's length later.
constexpr clockid_t kClock = CLOCK_BOOTTIME;

timespec timespecOf(std::chrono::nanoseconds instant) {
  using namespace std::chrono;
  const seconds whole = duration_cast<seconds>(instant);
  return timespec{static_cast<time_t>(whole.count()),
                  static_cast<long>(duration_cast<nanoseconds>(instant - whole).count())};
}

}  // namespace

QtEventLoop::QtEventLoop() : start_(monotonicNow()) {
  timerFd_ = ::timerfd_create(kClock, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd_ < 0)
    throw std::runtime_error(std::string("No kernel timer for the event loop: ") + std::strerror(errno));
}

QtEventLoop::~QtEventLoop() {
  watches_.clear();
  notifier_.reset();
  ::close(timerFd_);
}

std::chrono::nanoseconds QtEventLoop::monotonicNow() {
  timespec now{};
  ::clock_gettime(kClock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

Millis QtEventLoop::now() const {
  return std::chrono::duration_cast<Millis>(monotonicNow() - start_);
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
  TimerId id = nextId_++;
  // A handler that ran late by more than the interval gets its timer at once, never earlier.
  const std::chrono::nanoseconds due = std::max(startingPoint() + interval, monotonicNow());
  timers_[id] = Timer{due, interval, repeating, std::move(callback)};
  arm();
  return id;
}

std::chrono::nanoseconds QtEventLoop::startingPoint() const {
  if (running_.empty() || running_.back().moment == kUnknown) return monotonicNow();
  return running_.back().moment;
}

void QtEventLoop::dispatchAt(std::chrono::nanoseconds moment, const Callback& callback) {
  nextMoment_ = moment;
  dispatch(callback);
}

void QtEventLoop::beforeDispatch() {
  watchBlocking();
  const int level = QThread::currentThread()->loopLevel();
  // A handler dispatched from a deeper loop than the one running a handler runs in that
  // handler's nested loop. A handler called straight from another (a widget's signal while the
  // first one changes the widget) is part of it: its moment stays.
  if (!running_.empty() && running_.back().loopLevel < level) nestedLoopRuns();
  running_.push_back(Running{std::exchange(nextMoment_, kUnknown), level});
}

void QtEventLoop::watchBlocking() {
  // A nested loop that goes to sleep is a wait, whether or not a handler of ours runs in it
  // (a box that the user closes). Made with the first handler: the loop may be made before
  // the Qt application that it runs on.
  if (watchesBlocking_) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_,
                   [this] { nestedLoopRuns(); });
  watchesBlocking_ = true;
}

void QtEventLoop::nestedLoopRuns() {
  for (Running& handler : running_) handler.moment = kUnknown;
}

void QtEventLoop::outputLeft() { movedOnToNow(); }

void QtEventLoop::movedOnToNow() {
  // An unknown moment is now already, whenever it is asked for.
  if (!running_.empty() && running_.back().moment != kUnknown)
    running_.back().moment = monotonicNow();
}

void QtEventLoop::stopTimer(TimerId id) {
  if (timers_.erase(id) > 0) arm();
}

// Of the timers due at one instant, the one started first.
EventLoop::TimerId QtEventLoop::earliest() const {
  TimerId first = 0;
  for (const auto& [id, timer] : timers_) {
    if (first == 0) {
      first = id;
      continue;
    }
    const Timer& best = timers_.at(first);
    if (timer.due < best.due || (timer.due == best.due && id < first)) first = id;
  }
  return first;
}

void QtEventLoop::arm() {
  // Made with the first timer: a loop may be made before the Qt application that it runs on.
  if (!notifier_) {
    notifier_ = std::make_unique<QSocketNotifier>(timerFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, &context_, [this] { fireDue(); });
  }
  itimerspec setting{};
  if (TimerId first = earliest(); first != 0) {
    setting.it_value = timespecOf(timers_.at(first).due);
    // A zero time would disarm the kernel timer: a deadline already past is 1 ns after zero.
    if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
  }
  ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void QtEventLoop::fireDue() {
  std::uint64_t expirations = 0;
  [[maybe_unused]] ssize_t got = ::read(timerFd_, &expirations, sizeof expirations);
  const std::chrono::nanoseconds now = monotonicNow();
  const TimerId id = earliest();
  auto found = timers_.find(id);
  if (found == timers_.end() || found->second.due > now) {
    arm();
    return;
  }
  Timer& timer = found->second;
  Callback callback = timer.callback;
  const std::chrono::nanoseconds moment = timer.due;
  if (timer.repeating) {
    // The next tick keeps the rhythm; ticks missed while a handler ran are dropped.
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = now + timer.interval;
  } else {
    timers_.erase(found);
  }
  // Armed before the handler runs, so that a nested loop inside it sees the next timer.
  arm();
  dispatchAt(moment, callback);
}

EventLoop::WatchId QtEventLoop::watchDescriptor(int fd, Readiness readiness, Callback callback,
                                                std::string) {
  const WatchId id = nextWatch_++;
  auto notifier = std::make_unique<QSocketNotifier>(
      fd, readiness == Readiness::Readable ? QSocketNotifier::Read : QSocketNotifier::Write);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, &context_,
                   [this, callback = std::move(callback)] { dispatchAt(kUnknown, callback); });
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
      [this, moment = startingPoint(), callback = std::move(callback)] { dispatchAt(moment, callback); },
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
  nestedLoopRuns();
  return done();
}

void QtEventLoop::afterDispatch() {
  running_.pop_back();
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
