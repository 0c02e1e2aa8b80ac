#pragma once
// The event loop in virtual time: deterministic, the clock jumps straight to the next due
// event, so a test of a five-minute countdown runs in microseconds. A handler takes no time,
// so now is always the running handler's own moment, inside a nested wait too; a handler that
// waited goes on at the time its wait ended.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "EventLoop.h"

namespace zonbel {

class VirtualEventLoop final : public EventLoop {
 public:
  // The wall clock starts at Tue Jun 03 14:05:09 1997 unless a test sets another time.
  VirtualEventLoop();

  Millis now() const override { return now_; }
  std::time_t wallTime() const override;
  std::tm localTime() const override;

  TimerId startTimer(Millis interval, bool repeating, Callback callback,
                     std::string label = {}) override;
  void stopTimer(TimerId id) override;
  void post(Callback callback, std::string label = {}) override;
  // Nested wait: runs events in time order until `done` holds. Throws std::logic_error when
  // nothing is pending any more, since a real program would hang there.
  bool runUntil(const std::function<bool()>& done) override;
  void quit() override { quitRequested_ = true; }
  bool quitRequested() const override { return quitRequested_; }

  // Sets the local wall time (seconds since 1970, read as local time); it then advances
  // with the monotonic clock. Monotonic time is not touched.
  void setWallTime(std::time_t localSeconds);
  // Runs every event due within `span` from now and leaves the clock at now + span
  // (or later, when a nested wait inside a handler ran past it).
  void runFor(Millis span);
  // Runs events in time order until `done` holds or `limit` has passed; true when it held.
  bool runUntil(const std::function<bool()>& done, Millis limit);
  // The program stood still for `span` (stopped, or the machine asleep): the clock moves on
  // and nothing runs. What fell due meanwhile runs late, each timer once, as on the real loop.
  void stall(Millis span) { now_ += span; }
  // Runs what is due now (posted calls and timers due at this moment), moving no clock.
  void runPending() { runFor(Millis(0)); }
  // What is pending, one line each: due time and label. For failure messages.
  std::string describePending() const;
  bool hasPending() const { return !queue_.empty(); }

 private:
  struct Key {
    Millis due;
    std::uint64_t sequence;
    bool operator<(const Key& other) const {
      return due != other.due ? due < other.due : sequence < other.sequence;
    }
  };
  struct Entry {
    TimerId id;
    Millis interval;
    bool repeating;
    Callback callback;
    std::string label;
  };
  void schedule(Millis due, Entry entry);
  // Runs the earliest event if it is due by `deadline`; false when there is none.
  bool runNextDueBy(std::optional<Millis> deadline);

  Millis now_{0};
  std::time_t wallBase_;
  Millis wallSetAt_{0};
  std::uint64_t nextSequence_ = 1;
  TimerId nextId_ = 1;
  std::map<Key, Entry> queue_;
  std::unordered_map<TimerId, Key> timerKeys_;
  bool quitRequested_ = false;
};

}  // namespace zonbel
