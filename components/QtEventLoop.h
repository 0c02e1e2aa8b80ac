#pragma once
// The event loop on Qt's own loop: precise QTimers, queued calls and nested QEventLoops.
#include <QElapsedTimer>
#include <QObject>
#include <memory>
#include <unordered_map>
#include <vector>

#include "EventLoop.h"

class QEventLoop;
class QTimer;

namespace zonbel {

class QtEventLoop final : public EventLoop {
 public:
  QtEventLoop();
  ~QtEventLoop() override;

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

  // Runs the main loop until quit(); returns the exit code.
  int exec();

 protected:
  void afterDispatch() override;

 private:
  struct NestedWait {
    const std::function<bool()>* done;
    QEventLoop* loop;
  };
  // The kernel lets a poll() wake up to 0.1 % late (29.7 s came 30 ms late), so a timer is
  // aimed a little early and then finished with a short hop to its exact due time.
  struct Timer {
    std::chrono::nanoseconds due;
    Millis interval;
    bool repeating;
    Callback callback;
    std::unique_ptr<QTimer> qtimer;
  };
  std::chrono::nanoseconds preciseNow() const;
  void arm(Timer& timer);
  void fire(TimerId id);

  QElapsedTimer clock_;
  QObject context_;
  TimerId nextId_ = 1;
  std::unordered_map<TimerId, Timer> timers_;
  std::vector<NestedWait> waits_;
  bool quitRequested_ = false;
};

}  // namespace zonbel
