#pragma once
// Waiting in real time on the Qt loop: until something has happened, or a deadline passed.
// Never a blind sleep: the wait ends the moment the condition holds.
#include <functional>

#include "components/OneShotTimer.h"
#include "components/QtEventLoop.h"

namespace zonbel::test {

// Real-time deadlines: long enough for a loaded machine, never waited out when all is well.
inline constexpr Millis kDeadline{5000};

// True when `done` held before `limit` ran out.
inline bool WaitFor(QtEventLoop& loop, const std::function<bool()>& done, Millis limit) {
  bool late = false;
  OneShotTimer deadline(loop, "test deadline");
  deadline.start(limit, [&] { late = true; });
  loop.runUntil([&] { return late || done(); });
  return done();
}

// Lets `span` of real time pass with the loop running (for measuring what happens meanwhile).
inline void RunFor(QtEventLoop& loop, Millis span) {
  WaitFor(loop, [] { return false; }, span);
}

}  // namespace zonbel::test
