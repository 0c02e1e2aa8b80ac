#pragma once
// The user's program run on each event (--on-event): started without a shell, with the event
// text and the whole log line as its two arguments and the event's ZONBEL_ variables in its
// environment (EventEnvironment.h). It never holds up the watch: at most kMostRunning run
// at once, later events wait in order (at most kMostWaiting of them; further ones are
// dropped), and one that runs longer than the time limit is ended, with everything it
// started. Its output is its own: each line goes to standard error with the program's name in
// front, at most kMostOutputLines of a run, so a chatty program can neither mix with the call
// log on standard output nor flood standard error. Each kind of trouble is reported once for
// the whole run, never once per event.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/EventLoop.h"
#include "notify/NotifyEvent.h"

namespace zonbel {

inline constexpr int kMostRunning = 4;
inline constexpr std::size_t kMostWaiting = 16;
inline constexpr Millis kEventProgramTimeLimit{30000};
inline constexpr int kMostOutputLines = 10;

enum class EventTrouble { DidNotStart, Failed, TimedOut, Dropped };

struct EventTroubleReport {
  EventTrouble kind;
  std::string logMessage;  // for the call log: "Event Program Timed Out"
  std::string detail;      // for standard error: names the program and what happened
};

struct EventProgramOutputs {
  std::function<void(const EventTroubleReport&)> trouble;
  // One line of the program's output, its name in front, for standard error.
  std::function<void(const std::string& text)> outputLine;
};

class EventProgram {
 public:
  // The time limit counts on `loop`'s clock; the program's end arrives through Qt's loop.
  // `environment` is the fixed part of every run's environment (KeptEnvironment()).
  EventProgram(EventLoop& loop, std::string program, EventProgramOutputs outputs,
               std::vector<std::string> environment, Millis timeLimit = kEventProgramTimeLimit);
  ~EventProgram();
  EventProgram(const EventProgram&) = delete;
  EventProgram& operator=(const EventProgram&) = delete;

  void run(NotifyEvent event);

  int running() const { return static_cast<int>(runs_.size()); }
  std::size_t waiting() const { return waiting_.size(); }
  // After every end of a run, for those who wait for one (the tests).
  std::function<void()> onRunEnded;

 private:
  struct Run;
  void start(const NotifyEvent& event);
  void ended(Run& run, bool started, int exitCode, bool bySignal);
  void output(Run& run, std::string_view line);
  void trouble(EventTrouble kind, std::string logMessage, const std::string& what);

  EventLoop& loop_;
  std::string program_;
  EventProgramOutputs out_;
  std::vector<std::string> environment_;
  Millis timeLimit_;
  std::list<std::unique_ptr<Run>> runs_;
  std::list<NotifyEvent> waiting_;
  unsigned reported_ = 0;  // one bit per kind of trouble already reported
};

}  // namespace zonbel
