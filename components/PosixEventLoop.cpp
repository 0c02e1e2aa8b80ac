#include "PosixEventLoop.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>

namespace zonbel {

namespace {

// Timers count on the clock that goes on while the machine sleeps: a countdown that ends
// during a suspend ends at the resume, not a suspend's length later.
constexpr clockid_t kClock = CLOCK_BOOTTIME;
// The kernel timer's key in epoll; the descriptors' keys start above it.
constexpr std::uint64_t kTimerKey = 0;
constexpr int kEventsPerRound = 32;

timespec TimespecOf(std::chrono::nanoseconds instant) {
  using namespace std::chrono;
  const seconds whole = duration_cast<seconds>(instant);
  return timespec{static_cast<time_t>(whole.count()),
                  static_cast<long>(duration_cast<nanoseconds>(instant - whole).count())};
}

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

std::uint32_t EventsOf(EventLoop::Readiness readiness) {
  return readiness == EventLoop::Readiness::Readable ? EPOLLIN : EPOLLOUT;
}

// A hang-up or an error wakes both kinds of watch: the reader finds the end, the writer the
// failure.
bool Answers(EventLoop::Readiness readiness, std::uint32_t reported) {
  return (reported & (EventsOf(readiness) | EPOLLHUP | EPOLLERR)) != 0;
}

}  // namespace

PosixEventLoop::PosixEventLoop() : start_(clockNow()) {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ < 0) Fail("No epoll for the event loop");
  timerFd_ = ::timerfd_create(kClock, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timerFd_ < 0) {
    ::close(epollFd_);
    Fail("No kernel timer for the event loop");
  }
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kTimerKey;
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, timerFd_, &event) != 0) {
    ::close(timerFd_);
    ::close(epollFd_);
    Fail("No kernel timer for the event loop");
  }
}

PosixEventLoop::~PosixEventLoop() {
  ::close(timerFd_);
  ::close(epollFd_);
}

PosixEventLoop::Nanos PosixEventLoop::clockNow() {
  timespec now{};
  ::clock_gettime(kClock, &now);
  return std::chrono::seconds(now.tv_sec) + Nanos(now.tv_nsec);
}

Millis PosixEventLoop::now() const {
  return std::chrono::duration_cast<Millis>(clockNow() - start_);
}

std::time_t PosixEventLoop::wallTime() const { return std::time(nullptr); }

std::tm PosixEventLoop::localTime() const {
  std::time_t seconds = wallTime();
  std::tm broken{};
  localtime_r(&seconds, &broken);
  return broken;
}

// --- moments -------------------------------------------------------------------------------

PosixEventLoop::Nanos PosixEventLoop::startingPoint() const {
  if (running_.empty() || running_.back().moment == kUnknown) return clockNow();
  return running_.back().moment;
}

void PosixEventLoop::dispatchAt(Nanos moment, const Callback& callback) {
  nextMoment_ = moment;
  dispatch(callback);
}

void PosixEventLoop::beforeDispatch() {
  // A handler dispatched from a deeper level than the running one runs in that handler's
  // nested wait, which therefore waited. One called straight from another is part of it.
  if (!running_.empty() && running_.back().level < level_) nestedLoopRuns();
  running_.push_back(Running{std::exchange(nextMoment_, kUnknown), level_});
}

void PosixEventLoop::afterDispatch() { running_.pop_back(); }

void PosixEventLoop::nestedLoopRuns() {
  for (Running& handler : running_) handler.moment = kUnknown;
}

void PosixEventLoop::outputLeft() { movedOnToNow(); }

void PosixEventLoop::movedOnToNow() {
  // An unknown moment is now already, whenever it is asked for.
  if (!running_.empty() && running_.back().moment != kUnknown) running_.back().moment = clockNow();
}

// --- timers --------------------------------------------------------------------------------

EventLoop::TimerId PosixEventLoop::startTimer(Millis interval, bool repeating, Callback callback,
                                              std::string) {
  const TimerId id = nextTimer_++;
  // A handler that ran late by more than the interval gets its timer at once, never earlier.
  const Nanos due = std::max(startingPoint() + interval, clockNow());
  timers_[id] = Timer{due, interval, repeating, std::move(callback)};
  arm();
  return id;
}

void PosixEventLoop::stopTimer(TimerId id) {
  if (timers_.erase(id) > 0) arm();
}

// Of the timers due at one instant, the one started first.
EventLoop::TimerId PosixEventLoop::earliest() const {
  TimerId first = 0;
  const Timer* best = nullptr;
  for (const auto& [id, timer] : timers_) {
    if (best == nullptr || timer.due < best->due || (timer.due == best->due && id < first)) {
      first = id;
      best = &timer;
    }
  }
  return first;
}

void PosixEventLoop::arm() {
  itimerspec setting{};
  if (const TimerId first = earliest(); first != 0) {
    setting.it_value = TimespecOf(timers_.at(first).due);
    // A zero time would disarm the kernel timer: a deadline already past is 1 ns after zero.
    if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
  }
  ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void PosixEventLoop::fireDue() {
  std::uint64_t expirations = 0;
  [[maybe_unused]] const ssize_t got = ::read(timerFd_, &expirations, sizeof expirations);
  const Nanos now = clockNow();
  auto found = timers_.find(earliest());
  if (found == timers_.end() || found->second.due > now) {
    arm();
    return;
  }
  Timer& timer = found->second;
  const Callback callback = timer.callback;
  const Nanos moment = timer.due;
  if (timer.repeating) {
    // The next tick keeps the rhythm; ticks missed while the program stood still are dropped.
    timer.due += timer.interval;
    if (timer.due <= now) timer.due = now + timer.interval;
  } else {
    timers_.erase(found);
  }
  // Armed before the handler runs, so that a nested wait inside it sees the next timer.
  arm();
  dispatchAt(moment, callback);
}

// --- posted calls --------------------------------------------------------------------------

void PosixEventLoop::post(Callback callback, std::string) {
  posted_.push_back(Posted{startingPoint(), std::move(callback)});
}

void PosixEventLoop::runPosted() {
  // Only the calls posted before the round: one posted by a handler now waits for the next,
  // so that a chain of posts leaves timers and descriptors their turn.
  for (std::size_t count = posted_.size(); count > 0 && !posted_.empty() && !levelEnds(); --count) {
    Posted next = std::move(posted_.front());
    posted_.pop_front();
    dispatchAt(next.moment, next.callback);
  }
}

// --- descriptors ---------------------------------------------------------------------------

EventLoop::WatchId PosixEventLoop::watchDescriptor(int fd, Readiness readiness, Callback callback,
                                                   std::string) {
  const WatchId id = nextWatch_++;
  watches_[id] = Watch{fd, readiness, true, std::move(callback)};
  updateRegistration(fd);
  return id;
}

void PosixEventLoop::removeWatch(WatchId id) {
  auto found = watches_.find(id);
  if (found == watches_.end()) return;
  const int fd = found->second.fd;
  watches_.erase(found);
  updateRegistration(fd);
}

void PosixEventLoop::setWatchEnabled(WatchId id, bool enabled) {
  auto found = watches_.find(id);
  if (found == watches_.end() || found->second.enabled == enabled) return;
  found->second.enabled = enabled;
  updateRegistration(found->second.fd);
}

void PosixEventLoop::updateRegistration(int fd) {
  std::uint32_t wanted = 0;
  for (const auto& [id, watch] : watches_)
    if (watch.fd == fd && watch.enabled) wanted |= EventsOf(watch.readiness);
  auto found = registrations_.find(fd);
  if (wanted == 0) {
    // Removed, not emptied: epoll reports a hang-up even to a registration that asks for
    // nothing, and a paused watch must stay silent.
    if (found != registrations_.end()) {
      ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
      registrations_.erase(found);
    }
    return;
  }
  epoll_event event{};
  event.events = wanted;
  if (found == registrations_.end()) {
    event.data.u64 = nextKey_++;
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0) Fail("Cannot watch a descriptor");
    registrations_[fd] = Registration{event.data.u64, wanted};
  } else if (found->second.events != wanted) {
    event.data.u64 = found->second.key;
    // A descriptor closed under its watches left epoll's set already: its number, given out
    // again, is added afresh.
    if (::epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event) != 0 &&
        (errno != ENOENT || ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0))
      Fail("Cannot watch a descriptor");
    found->second.events = wanted;
  }
}

void PosixEventLoop::runReady(std::uint64_t key, std::uint32_t events) {
  auto registered = std::find_if(registrations_.begin(), registrations_.end(),
                                 [key](const auto& entry) { return entry.second.key == key; });
  if (registered == registrations_.end()) return;  // gone since epoll reported it
  const int fd = registered->first;
  // A handler may remove or pause any watch, its own and those still to come in this round:
  // each next watch is looked up afresh.
  for (WatchId after = 0;;) {
    auto next = std::find_if(watches_.upper_bound(after), watches_.end(),
                             [fd](const auto& entry) { return entry.second.fd == fd; });
    if (next == watches_.end() || levelEnds()) return;
    after = next->first;
    auto stillRegistered = registrations_.find(fd);
    if (stillRegistered == registrations_.end() || stillRegistered->second.key != key) return;
    if (!next->second.enabled || !Answers(next->second.readiness, events)) continue;
    const Callback callback = next->second.callback;
    dispatchAt(kUnknown, callback);
  }
}

// --- the loop ------------------------------------------------------------------------------

bool PosixEventLoop::levelEnds() const {
  return quitRequested_ || (!waits_.empty() && (*waits_.back())());
}

void PosixEventLoop::runRound() {
  runPosted();
  if (levelEnds()) return;
  std::array<epoll_event, kEventsPerRound> events{};
  const int timeout = posted_.empty() ? -1 : 0;
  const int count = ::epoll_wait(epollFd_, events.data(), kEventsPerRound, timeout);
  if (count < 0) {
    if (errno == EINTR) return;
    Fail("The event loop cannot wait");
  }
  for (int i = 0; i < count && !levelEnds(); ++i) {
    const epoll_event& event = events[static_cast<std::size_t>(i)];
    if (event.data.u64 == kTimerKey)
      fireDue();
    else
      runReady(event.data.u64, event.events);
  }
}

bool PosixEventLoop::runUntil(const std::function<bool()>& done) {
  if (done()) return true;
  if (quitRequested_) return false;
  waits_.push_back(&done);
  ++level_;
  while (!levelEnds()) runRound();
  --level_;
  waits_.pop_back();
  // The handler that waited goes on now, not at its event's moment.
  nestedLoopRuns();
  return done();
}

int PosixEventLoop::exec() {
  while (!quitRequested_) runRound();
  return 0;
}

}  // namespace zonbel
