/*
 * Runs many timers on one kernel timer, which is set to the earliest deadline only. Starting,
 * stopping or taking a timer sets it anew. takeDue() hands out one callback per call and runs none
 * itself; if another timer is already due, the deadline set is a past one and the descriptor turns
 * readable again at once.
 */
#include "KernelTimers.h"

#include <sys/timerfd.h>
#include <unistd.h>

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

// This clock also counts time spent suspended, so a deadline passed in sleep is due on waking.
constexpr clockid_t kClock = CLOCK_BOOTTIME;

timespec TimespecOf(std::chrono::nanoseconds instant) {
  using namespace std::chrono;
  const seconds whole = duration_cast<seconds>(instant);
  return timespec{static_cast<time_t>(whole.count()),
                  static_cast<long>(duration_cast<nanoseconds>(instant - whole).count())};
}

}  // namespace

KernelTimers::KernelTimers() : fd_(::timerfd_create(kClock, TFD_NONBLOCK | TFD_CLOEXEC)) {
  if (fd_ < 0)
    throw std::runtime_error(std::string("No kernel timer for the event loop: ") +
                             std::strerror(errno));
}

KernelTimers::~KernelTimers() { ::close(fd_); }

KernelTimers::Nanos KernelTimers::clockNow() {
  timespec now{};
  ::clock_gettime(kClock, &now);
  return std::chrono::seconds(now.tv_sec) + Nanos(now.tv_nsec);
}

EventLoop::TimerId KernelTimers::start(Nanos from, Millis interval, bool repeating,
                                       EventLoop::Callback callback) {
  const EventLoop::TimerId id = next_++;
  // Never due before now: from 100 ms with interval 50, started at 170, it is due at 170.
  timers_[id] =
      Timer{std::max(from + interval, clockNow()), interval, repeating, std::move(callback)};
  arm();
  return id;
}

void KernelTimers::stop(EventLoop::TimerId id) {
  if (timers_.erase(id) > 0) arm();
}

EventLoop::TimerId KernelTimers::earliest() const {
  EventLoop::TimerId first = 0;
  const Timer* best = nullptr;
  for (const auto& [id, timer] : timers_) {
    // Equal deadlines go to the lower id, the timer started first.
    if (best == nullptr || timer.due < best->due || (timer.due == best->due && id < first)) {
      first = id;
      best = &timer;
    }
  }
  return first;
}

// With no timers the setting stays zero, which disarms the kernel timer.
void KernelTimers::arm() {
  itimerspec setting{};
  if (const EventLoop::TimerId first = earliest(); first != 0) {
    setting.it_value = TimespecOf(timers_.at(first).due);
    // A zero time would disarm the kernel timer: a deadline already past is 1 ns after zero.
    if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) setting.it_value.tv_nsec = 1;
  }
  ::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &setting, nullptr);
}

std::optional<KernelTimers::Due> KernelTimers::takeDue() {
  std::uint64_t expirations = 0;
  // Reading clears the expiry, or the descriptor would stay readable; the clock below decides what
  // is due.
  [[maybe_unused]] const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
  const Nanos now = clockNow();
  auto found = timers_.find(earliest());
  if (found == timers_.end() || found->second.due > now) {
    arm();
    return std::nullopt;
  }
  Timer& timer = found->second;
  Due due{timer.due, timer.callback};
  if (timer.repeating) {
    timer.due += timer.interval;
    // Due 100, interval 50: taken at 130 the next is 150, taken at 270 it is 320, and the missed
    // runs are dropped.
    if (timer.due <= now) timer.due = now + timer.interval;
  } else {
    timers_.erase(found);
  }
  arm();
  return due;
}

}  // namespace zonbel
