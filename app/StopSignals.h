#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the way the Exit command does; with a reload
// given, SIGHUP runs that instead, as often as it comes. The signal handler only writes the
// signal's number into a pipe; the event loop reads it and runs the stop there, so the port is
// closed and its lock removed by the same code as on Exit. A stop signal also breaks off a
// system call that waits (a write to a full pipe, an open that blocks), so that the loop gets
// to the stop at once; a second stop signal of the same kind ends the process straight away
// (the handler is reset after the first). A program still running kStopGraceSeconds after the
// first stop signal (held in a call that waits on whatever breaks in) ends by that signal.
#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>

#include "components/EventLoop.h"

namespace zonbel {

class StopSignals {
 public:
  // `stop` runs through the loop's dispatch point when one of the signals arrives. Needs
  // the Qt application object.
  StopSignals(EventLoop& loop, std::function<void()> stop, std::function<void()> reload = {});
  // Puts the signals' earlier handling back.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  static constexpr unsigned kStopGraceSeconds = 5;

 private:
  void arrived();

  EventLoop& loop_;
  std::function<void()> stop_;
  std::function<void()> reload_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_[3] = {};
  struct sigaction previousAlarm_ = {};
};

}  // namespace zonbel
