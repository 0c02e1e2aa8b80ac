#include "PosixEventLoop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zonbel {

namespace {

// The kernel timer's key in epoll; the descriptors' keys start above it.
constexpr std::uint64_t kTimerKey = 0;
constexpr int kEventsPerRound = 32;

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

PosixEventLoop::PosixEventLoop() : start_(KernelTimers::clockNow()) {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epollFd_ < 0) Fail("No epoll for the event loop");
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kTimerKey;
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, timers_.descriptor(), &event) != 0) {
    ::close(epollFd_);
    Fail("No kernel timer for the event loop");
  }
}

PosixEventLoop::~PosixEventLoop() { ::close(epollFd_); }

Millis PosixEventLoop::now() const {
  return std::chrono::duration_cast<Millis>(KernelTimers::clockNow() - start_);
}

std::time_t PosixEventLoop::wallTime() const { return std::time(nullptr); }

std::tm PosixEventLoop::localTime() const {
  std::time_t seconds = wallTime();
  std::tm broken{};
  localtime_r(&seconds, &broken);
  return broken;
}

// --- moments and timers --------------------------------------------------------------------

void PosixEventLoop::dispatchAt(Nanos moment, const Callback& callback) {
  moments_.next(moment);
  dispatch(callback);
}

void PosixEventLoop::beforeDispatch() { moments_.began(level_); }

void PosixEventLoop::afterDispatch() { moments_.ended(); }

void PosixEventLoop::outputLeft() { moments_.movedOnToNow(); }

EventLoop::TimerId PosixEventLoop::startTimer(Millis interval, bool repeating, Callback callback,
                                              std::string) {
  return timers_.start(moments_.startingPoint(), interval, repeating, std::move(callback));
}

void PosixEventLoop::stopTimer(TimerId id) { timers_.stop(id); }

void PosixEventLoop::fireDue() {
  if (std::optional<KernelTimers::Due> due = timers_.takeDue())
    dispatchAt(due->moment, due->callback);
}

// --- posted calls --------------------------------------------------------------------------

void PosixEventLoop::post(Callback callback, std::string) {
  posted_.push_back(Posted{moments_.startingPoint(), std::move(callback)});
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
    dispatchAt(HandlerMoments::kUnknown, callback);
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
  moments_.nestedLoopRan();
  return done();
}

int PosixEventLoop::exec() {
  while (!quitRequested_) runRound();
  return 0;
}

}  // namespace zonbel
