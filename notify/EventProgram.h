#pragma once
// The user's program run on each event (--on-event): started without a shell, with the event
// text and the whole log line as its two arguments and the event's ZONBEL_ variables in its
// environment (EventEnvironment.h). It never holds up the watch: one run at a time, in the
// order of the events, at a lower CPU priority than the watch; later events wait (at most
// kMostWaiting of them, the oldest dropped first), and one that runs longer than the time
// limit is ended, with everything it started. Its output is its own: each line goes to
// standard error with the program's name in front, at most kMostOutputLines lines (and
// kMostOutputBytes bytes) of a run, the rest left unread, so a chatty program can neither mix
// with the call log on standard output, nor flood standard error, nor keep the loop busy.
// Each kind of trouble is reported once per outage: again only after a run that went well
// (for dropped events: once nothing waits any more), never once per event.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/EventLoop.h"
#include "notify/NotifyEvent.h"

namespace zonbel {

struct ChildEnd;

inline constexpr std::size_t kMostWaiting = 100;
inline constexpr Millis kEventProgramTimeLimit{30000};
inline constexpr int kMostOutputLines = 10;
inline constexpr std::size_t kMostOutputBytes = 4096;
// Added to the watch's own nice value for each run.
inline constexpr int kEventProgramNiceness = 10;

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
  // The time limit counts on `loop`'s clock; the program's end and output arrive through it.
  // `environment` is the fixed part of every run's environment (KeptEnvironment()).
  EventProgram(EventLoop& loop, std::string program, EventProgramOutputs outputs,
               std::vector<std::string> environment, Millis timeLimit = kEventProgramTimeLimit);
  // Ends what EndAllRuns() ends.
  ~EventProgram();
  EventProgram(const EventProgram&) = delete;
  EventProgram& operator=(const EventProgram&) = delete;

  void run(NotifyEvent event);
  // The run still going is ended with its whole process group (SIGKILL) and the events
  // still waiting are never run: for the program's end, so that nothing outlives it.
  void EndAllRuns();

  int running() const { return run_ ? 1 : 0; }
  std::size_t waiting() const { return waiting_.size(); }
  // The process of the run going now; -1 when none runs.
  int runningPid() const;
  // After every end of a run, for those who wait for one (the tests).
  std::function<void()> onRunEnded;

 private:
  struct Run;
  void start(const NotifyEvent& event);
  void ended(const ChildEnd& end);
  void judge(const ChildEnd& end);
  void output(std::string_view line);
  void trouble(EventTrouble kind, std::string logMessage, const std::string& what);
  void outageOver(EventTrouble kind);

  EventLoop& loop_;
  std::string program_;
  EventProgramOutputs out_;
  std::vector<std::string> environment_;
  Millis timeLimit_;
  std::unique_ptr<Run> run_;
  std::deque<NotifyEvent> waiting_;
  unsigned reported_ = 0;  // one bit per kind of trouble reported in the outage now
};

}  // namespace zonbel
