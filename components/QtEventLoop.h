#pragma once
// The event loop on Qt's own loop: timers, queued calls and nested QEventLoops.
//
// Every timer is due at an exact instant (KernelTimers.h: one kernel timer set to the earliest
// due instant, watched by a socket notifier), so each due time costs one wake-up and no tick
// comes early. Qt's own timers count in milliseconds and wake up to one early, then again.
//
// A handler runs at the moment of its event: a timer's due time, or the moment a call was
// posted. A timer it starts counts from that moment, so in a chain of timers and posted calls
// (a reply, a pause, a cancel, a pause, a countdown) the lateness of one wake-up does not add
// to the next, and a handler that waits on the window system does not push its timers back.
// Where the event's moment is unknown (serial data, input), after output has left (a time-out
// counts from the bytes) and once the handler has waited in a nested loop, timers count from
// now. Every handler has a moment of its own, whichever loop runs it: one that runs inside
// another's nested loop (a message box, a modal window, a wait for the modem) never counts
// from the moment of the handler that opened that loop. No timer is due before it starts.
#include <QObject>
#include <memory>
#include <unordered_map>
#include <vector>

#include "EventLoop.h"
#include "HandlerMoments.h"
#include "KernelTimers.h"

class QEventLoop;
class QSocketNotifier;

namespace zonbel {

class QtEventLoop final : public EventLoop {
 public:
  QtEventLoop();
  ~QtEventLoop() override;
  QtEventLoop(const QtEventLoop&) = delete;
  QtEventLoop& operator=(const QtEventLoop&) = delete;

  Millis now() const override;
  std::time_t wallTime() const override;
  std::tm localTime() const override;

  TimerId startTimer(Millis interval, bool repeating, Callback callback,
                     std::string label = {}) override;
  void stopTimer(TimerId id) override;
  void post(Callback callback, std::string label = {}) override;
  bool runUntil(const std::function<bool()>& done) override;
  void quit() override;
  bool quitRequested() const override { return quitRequested_; }
  void outputLeft() override;
  WatchId watchDescriptor(int fd, Readiness readiness, Callback callback,
                          std::string label = {}) override;
  void removeWatch(WatchId id) override;
  void setWatchEnabled(WatchId id, bool enabled) override;

  // Runs the main loop until quit(); returns the exit code.
  int exec();

 protected:
  void beforeDispatch() override;
  void afterDispatch() override;

 private:
  struct NestedWait {
    const std::function<bool()>* done;
    QEventLoop* loop;
  };
  void watchBlocking();
  void dispatchAt(std::chrono::nanoseconds moment, const Callback& callback);
  // The kernel timer's notifier, made with the first timer: a loop may be made before the Qt
  // application that it runs on.
  void watchTimers();
  void fireDue();

  std::chrono::nanoseconds start_;
  QObject context_;
  KernelTimers timers_;
  std::unique_ptr<QSocketNotifier> notifier_;
  WatchId nextWatch_ = 1;
  std::unordered_map<WatchId, std::unique_ptr<QSocketNotifier>> watches_;
  std::vector<NestedWait> waits_;
  HandlerMoments moments_;
  bool watchesBlocking_ = false;
  bool quitRequested_ = false;
};

}  // namespace zonbel
