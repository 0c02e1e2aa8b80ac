#pragma once
// The event loop in virtual time: deterministic, the clock jumps straight to the next due
// event, so a test of a five-minute countdown runs in microseconds. A handler takes no time,
// so now is always the running handler's own moment, inside a nested wait too; a handler that
// waited goes on at the time its wait ended. Watched descriptors are real: they are looked at,
// without waiting, before each event, and waited for in real time only where nothing else is
// pending (or in waitForDescriptors), so the virtual clock never waits on them.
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
  WatchId watchDescriptor(int fd, Readiness readiness, Callback callback,
                          std::string label = {}) override;
  void removeWatch(WatchId id) override { watches_.erase(id); }
  void setWatchEnabled(WatchId id, bool enabled) override;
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
  // Waits in real time, at most `realLimit`, for watched descriptors, running what they bring
  // and what is due now, until `done` holds; the virtual clock does not move. True when it held.
  bool waitForDescriptors(const std::function<bool()>& done, Millis realLimit);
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
  struct Watch {
    int fd;
    Readiness readiness;
    Callback callback;
    bool enabled;
    std::string label;
  };
  void schedule(Millis due, Entry entry);
  // Runs the handlers of the watched descriptors that are ready, waiting up to `wait` for one.
  // True when any ran.
  bool runReadyDescriptors(Millis wait);
  // Runs the earliest event if it is due by `deadline`; false when there is none.
  bool runNextDueBy(std::optional<Millis> deadline);

  Millis now_{0};
  std::time_t wallBase_;
  Millis wallSetAt_{0};
  std::uint64_t nextSequence_ = 1;
  TimerId nextId_ = 1;
  std::map<Key, Entry> queue_;
  std::unordered_map<TimerId, Key> timerKeys_;
  WatchId nextWatch_ = 1;
  std::map<WatchId, Watch> watches_;
  bool quitRequested_ = false;
};

}  // namespace zonbel
