#pragma once
// Which handlers run, innermost last, and the moment each runs at, for the loops that run in
// real time: a timer a handler starts counts from that moment (a timer's due time, the moment
// a call was posted), or from now where it is unknown (a descriptor's data), once its output
// has left, and once the handler has waited in a nested loop. A handler called straight from
// another (a widget's signal while the first changes the widget) is part of it: its moment
// stays.
#include <chrono>
#include <utility>
#include <vector>

#include "KernelTimers.h"

namespace zonbel {

class HandlerMoments {
 public:
  using Nanos = std::chrono::nanoseconds;
  static constexpr Nanos kUnknown{-1};

  // Where a timer started now counts from: the running handler's moment, or now.
  Nanos startingPoint() const {
    if (running_.empty() || running_.back().moment == kUnknown) return KernelTimers::clockNow();
    return running_.back().moment;
  }
  // The moment of the handler about to be dispatched, when its event has one.
  void next(Nanos moment) { next_ = moment; }
  // A handler begins, dispatched from nested loop level `level`: from a deeper level than the
  // running handler's, it runs in that handler's nested loop, which therefore waited.
  void began(int level) {
    if (!running_.empty() && running_.back().level < level) nestedLoopRan();
    running_.push_back(Running{std::exchange(next_, kUnknown), level});
  }
  void ended() { running_.pop_back(); }
  // The handlers running below a nested loop that ran have waited in it: they go on from now.
  void nestedLoopRan() {
    for (Running& handler : running_) handler.moment = kUnknown;
  }
  // The running handler goes on from now (its output has left). An unknown moment is now
  // already, whenever it is asked for.
  void movedOnToNow() {
    if (!running_.empty() && running_.back().moment != kUnknown)
      running_.back().moment = KernelTimers::clockNow();
  }

 private:
  struct Running {
    Nanos moment;
    int level;
  };
  std::vector<Running> running_;
  Nanos next_ = kUnknown;
};

}  // namespace zonbel
