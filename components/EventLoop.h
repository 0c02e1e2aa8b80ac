#pragma once
// The event loop every handler runs on: timers, posted calls, nested waits and the clocks.
// One implementation runs on Qt's loop, the other in virtual time for the tests.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <string>

namespace zonbel {

using Millis = std::chrono::milliseconds;

class EventLoop {
 public:
  using Callback = std::function<void()>;
  using TimerId = std::uint64_t;
  using ExceptionDisplay = std::function<void(const std::exception&)>;
  using WatchId = std::uint64_t;
  enum class Readiness { Readable, Writable };

  virtual ~EventLoop() = default;

  // Monotonic time since the loop was made; timers and time-outs count on it.
  virtual Millis now() const = 0;
  // The local wall clock, seconds since 1970; the log's time text and the page's HHMM.
  virtual std::time_t wallTime() const = 0;
  // wallTime() broken down as local time.
  virtual std::tm localTime() const = 0;

  // Calls `callback` through the dispatch point after `interval`, once or every interval.
  // The interval counts from the running handler's own moment (the due time of the timer that
  // ran it, the moment a posted call was posted), else from now; inside a nested wait as
  // anywhere else. No timer is due before it was started.
  virtual TimerId startTimer(Millis interval, bool repeating, Callback callback,
                             std::string label = {}) = 0;
  virtual void stopTimer(TimerId id) = 0;
  // Calls `callback` through the dispatch point once the current handler has returned.
  virtual void post(Callback callback, std::string label = {}) = 0;
  // Runs the loop nested until `done` holds, handling every event meanwhile.
  // Returns false when the program was told to quit before `done` held.
  virtual bool runUntil(const std::function<bool()>& done) = 0;
  // Tells every level of the loop to end: the main loop returns, nested waits give false.
  virtual void quit() = 0;
  virtual bool quitRequested() const = 0;
  // Calls `callback` through the dispatch point whenever descriptor `fd` is ready for
  // `readiness`, until the watch is removed; its handler counts from now. A handler may remove
  // any watch, its own included; the descriptor stays the caller's to close (after removing
  // its watches).
  virtual WatchId watchDescriptor(int fd, Readiness readiness, Callback callback,
                                  std::string label = {}) = 0;
  virtual void removeWatch(WatchId id) = 0;
  // Pauses a watch and resumes it (a socket with nothing left to write).
  virtual void setWatchEnabled(WatchId id, bool enabled) = 0;

  // Output has just left the program (bytes to the modem): a time-out started next counts
  // from now, not from the moment of the event being handled.
  virtual void outputLeft() {}

  // The one dispatch point: every event reaches its handler through here. A failure that
  // leaves the handler is shown with the exception display and the loop goes on.
  void dispatch(const Callback& handler) noexcept;
  void setExceptionDisplay(ExceptionDisplay display) { exceptionDisplay_ = std::move(display); }

 protected:
  // Called before each dispatched handler runs, so the loop knows which handler is running.
  virtual void beforeDispatch() {}
  // Called after each dispatched handler, so a nested wait can see that it is over.
  virtual void afterDispatch() {}

 private:
  void show(const std::exception& failure) noexcept;
  ExceptionDisplay exceptionDisplay_;
};

}  // namespace zonbel
