#pragma once
// The timers of a loop that runs in real time (on Qt's loop or on epoll): each is due at an
// exact instant on the clock that goes on while the machine sleeps, and all of them share one
// kernel timer, set to the earliest due instant as an absolute deadline. The kernel never ends
// such a deadline early and ends it within its timer slack (50 us) late, so each due time costs
// one wake-up and no tick comes early. The loop watches `descriptor()` and, when it is readable,
// runs what `takeDue()` gives.
#include <chrono>
#include <optional>
#include <unordered_map>

#include "EventLoop.h"

namespace zonbel {

class KernelTimers {
 public:
  using Nanos = std::chrono::nanoseconds;
  struct Due {
    Nanos moment;  // the timer's due time: the handler's moment
    EventLoop::Callback callback;
  };

  // Throws std::runtime_error when the kernel gives no timer.
  KernelTimers();
  ~KernelTimers();
  KernelTimers(const KernelTimers&) = delete;
  KernelTimers& operator=(const KernelTimers&) = delete;

  // The timers' clock (CLOCK_BOOTTIME): a countdown that ends during a suspend ends at the
  // resume, not a suspend's length later.
  static Nanos clockNow();
  int descriptor() const { return fd_; }

  // A timer due `interval` after `from`; a handler that ran late by more than the interval gets
  // it at once, never earlier than now.
  EventLoop::TimerId start(Nanos from, Millis interval, bool repeating,
                           EventLoop::Callback callback);
  void stop(EventLoop::TimerId id);
  // Reads the kernel timer and takes the earliest timer when it is due: a repeating one keeps
  // its rhythm (ticks missed while a handler ran are dropped), a one-shot one is gone. The
  // kernel timer is set for the next before the caller runs it, so that a nested wait inside
  // the handler sees the next timer. None when nothing is due yet.
  std::optional<Due> takeDue();

 private:
  struct Timer {
    Nanos due;
    Millis interval;
    bool repeating;
    EventLoop::Callback callback;
  };
  // Of the timers due at one instant, the one started first; 0 when there is none.
  EventLoop::TimerId earliest() const;
  // Sets the kernel timer to the earliest due time, or disarms it when no timer is on.
  void arm();

  int fd_ = -1;
  EventLoop::TimerId next_ = 1;
  std::unordered_map<EventLoop::TimerId, Timer> timers_;
};

}  // namespace zonbel
