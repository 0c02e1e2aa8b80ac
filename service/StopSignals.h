#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the way the Exit command does; with a reload
// given, SIGHUP runs that instead, as often as it comes. Everything runs from the event loop,
// through its dispatch point, so the port is closed and its lock removed by the same code as
// on Exit.
//
// SIGHUP, when it reloads, is blocked and read from a signalfd: it never breaks off a call
// under way. A stop signal must: its handler only writes the signal's number into a pipe that
// the loop reads, and, set without SA_RESTART, it breaks off a system call that waits (a write
// to a full pipe, an open that blocks), so that the loop gets to the stop at once; a second
// stop signal of the same kind ends the process straight away (the handler is reset after the
// first), and a program still running kStopGraceSeconds after the first stop signal (held in
// a call that goes on waiting whatever breaks in) ends by that signal. A blocked stop signal
// could do neither. Child processes start with no signal blocked (notify/ChildProcess).
#include <signal.h>

#include <functional>

#include "components/EventLoop.h"

namespace zonbel {

class StopSignals {
 public:
  // `stop` (and `reload`) run through the loop's dispatch point when a signal arrives.
  StopSignals(EventLoop& loop, std::function<void()> stop, std::function<void()> reload = {});
  // Puts the signals' earlier handling and mask back.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  static constexpr unsigned kStopGraceSeconds = 5;

 private:
  void catchStops();
  void readReloads();
  void stopArrived();
  void reloadArrived();

  EventLoop& loop_;
  std::function<void()> stop_;
  std::function<void()> reload_;
  int pipe_[2] = {-1, -1};
  int reloadFd_ = -1;
  EventLoop::WatchId stopWatch_ = 0;
  EventLoop::WatchId reloadWatch_ = 0;
  sigset_t previousMask_{};
  struct sigaction previous_[3] = {};
  struct sigaction previousAlarm_ = {};
};

}  // namespace zonbel
