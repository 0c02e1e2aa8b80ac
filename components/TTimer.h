#pragma once
// The form library's timer: Interval, Enabled and OnTimer. Switching it on from off starts a
// full fresh period; setting the state it already has changes nothing; it ticks only while
// enabled with an interval and a handler; a tick that comes while its handler still runs
// (in a nested wait) is dropped rather than piled up.
#include <functional>
#include <string>

#include "EventLoop.h"

namespace zonbel {

class TTimer {
 public:
  TTimer(EventLoop& loop, std::string name, unsigned intervalMs, bool enabled);
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  const std::string& Name() const { return name_; }
  unsigned Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  // Ticking now: enabled, with an interval and a handler.
  bool Running() const { return timerId_ != 0; }

  // A new interval restarts the period of a running timer, as the form library does.
  void setInterval(unsigned intervalMs);
  void setEnabled(bool enabled);
  void setOnTimer(std::function<void()> handler);

 private:
  void update();
  void stop();
  void tick();

  EventLoop& loop_;
  std::string name_;
  unsigned interval_;
  bool enabled_;
  std::function<void()> onTimer_;
  EventLoop::TimerId timerId_ = 0;
  bool inHandler_ = false;
};

}  // namespace zonbel
