#pragma once
// A single time-out on the event loop: started, stopped, or run out. Starting it again while
// it runs begins a new full period.
#include <functional>
#include <string>

#include "components/EventLoop.h"

namespace zonbel {

class OneShotTimer {
 public:
  OneShotTimer(EventLoop& loop, std::string label) : loop_(loop), label_(std::move(label)) {}
  ~OneShotTimer() { stop(); }
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  void start(Millis length, std::function<void()> onTimeout);
  void stop();
  bool running() const { return id_ != 0; }

 private:
  EventLoop& loop_;
  std::string label_;
  EventLoop::TimerId id_ = 0;
};

}  // namespace zonbel
