#pragma once
// The event loop of the windowless program, on epoll: no Qt. It keeps the rules of the loop on
// Qt's (QtEventLoop.h), with the same timers (KernelTimers.h) and moments (HandlerMoments.h):
// every timer is due at an exact instant on the clock that goes on while the machine sleeps,
// and each due time costs one wake-up and none comes early. Every handler
// runs at the moment of its event (a timer's due time, the moment a call was posted) and the
// timers it starts count from that moment; where the moment is unknown (a descriptor's data),
// after output has left and once the handler has waited in a nested runUntil, they count from
// now. No timer is due before it was started.
//
// One round of the loop runs the calls posted before it, then what epoll reports ready: the
// kernel timer and the watched descriptors (level-triggered, so what a round leaves is reported
// again in the next). A nested runUntil runs rounds of the same epoll set until its condition
// holds; it ends right after the handler that made it hold.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

#include "EventLoop.h"
#include "HandlerMoments.h"
#include "KernelTimers.h"

namespace zonbel {

class PosixEventLoop final : public EventLoop {
 public:
  PosixEventLoop();
  ~PosixEventLoop() override;
  PosixEventLoop(const PosixEventLoop&) = delete;
  PosixEventLoop& operator=(const PosixEventLoop&) = delete;

  Millis now() const override;
  std::time_t wallTime() const override;
  std::tm localTime() const override;

  TimerId startTimer(Millis interval, bool repeating, Callback callback,
                     std::string label = {}) override;
  void stopTimer(TimerId id) override;
  void post(Callback callback, std::string label = {}) override;
  bool runUntil(const std::function<bool()>& done) override;
  void quit() override { quitRequested_ = true; }
  bool quitRequested() const override { return quitRequested_; }
  void outputLeft() override;
  WatchId watchDescriptor(int fd, Readiness readiness, Callback callback,
                          std::string label = {}) override;
  void removeWatch(WatchId id) override;
  void setWatchEnabled(WatchId id, bool enabled) override;

  // Runs the loop until quit(); returns the exit code, 0.
  int exec();

 protected:
  void beforeDispatch() override;
  void afterDispatch() override;

 private:
  using Nanos = std::chrono::nanoseconds;
  struct Watch {
    int fd;
    Readiness readiness;
    bool enabled;
    Callback callback;
  };
  // What epoll holds for one descriptor: every watch on it shares one registration, under a
  // key of its own, so that a report for a descriptor since closed and reused is not taken
  // for the new one.
  struct Registration {
    std::uint64_t key;
    std::uint32_t events;
  };
  struct Posted {
    Nanos moment;
    Callback callback;
  };
  void dispatchAt(Nanos moment, const Callback& callback);

  // One round: the calls posted before it, then one wait on epoll and what it reports.
  void runRound();
  void runPosted();
  void runReady(std::uint64_t key, std::uint32_t events);
  // Whether the innermost level must end now: quit, or its wait's condition holds.
  bool levelEnds() const;

  void fireDue();
  // Brings epoll's registration of `fd` in line with its enabled watches.
  void updateRegistration(int fd);

  Nanos start_;
  int epollFd_ = -1;
  KernelTimers timers_;
  WatchId nextWatch_ = 1;
  std::map<WatchId, Watch> watches_;  // in the order they were made
  std::unordered_map<int, Registration> registrations_;
  std::uint64_t nextKey_ = 1;
  std::deque<Posted> posted_;
  std::vector<const std::function<bool()>*> waits_;  // innermost last
  int level_ = 0;                                    // nested runUntil levels now running
  HandlerMoments moments_;
  bool quitRequested_ = false;
};

}  // namespace zonbel
