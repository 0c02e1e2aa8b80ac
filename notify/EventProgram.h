#pragma once
// The user's program run on every call-log line (--on-event): started without a shell, with
// the event text and the whole log line as its two arguments and ZONBEL_EVENT and
// ZONBEL_CALLER in its environment. It never holds up the watch: at most kMostRunning run at
// once, later events wait in order (at most kMostWaiting of them; further ones are dropped),
// and one that runs longer than the time limit is ended, with everything it started. Each
// kind of trouble is reported once for the whole run, never once per event.
#include <QObject>
#include <QProcess>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "components/EventLoop.h"

namespace zonbel {

inline constexpr int kMostRunning = 4;
inline constexpr std::size_t kMostWaiting = 16;
inline constexpr Millis kEventProgramTimeLimit{30000};

enum class EventTrouble { DidNotStart, Failed, TimedOut, Dropped };

struct EventTroubleReport {
  EventTrouble kind;
  std::string logMessage;  // for the call log: "Event Program Timed Out"
  std::string detail;      // for standard error: names the program and what happened
};

struct HookEvent {
  std::string text;     // "Dialed Pager", "Caller 2220002222 Modem B"
  std::string logLine;  // the whole call-log line
  std::string caller;   // "2220002222 Modem B"; empty when the event belongs to no known caller
};

class EventProgram {
 public:
  // The time limit counts on `loop`'s clock; the program's end arrives through Qt's loop.
  EventProgram(EventLoop& loop, std::string program,
               std::function<void(const EventTroubleReport&)> onTrouble,
               Millis timeLimit = kEventProgramTimeLimit);
  ~EventProgram();
  EventProgram(const EventProgram&) = delete;
  EventProgram& operator=(const EventProgram&) = delete;

  void run(HookEvent event);

  int running() const { return static_cast<int>(runs_.size()); }
  std::size_t waiting() const { return waiting_.size(); }
  // After every end of a run, for those who wait for one (the tests).
  std::function<void()> onRunEnded;

 private:
  struct Run;
  void start(HookEvent event);
  void ended(Run& run, bool started, int exitCode, QProcess::ExitStatus status);
  void timedOut(Run& run);
  void trouble(EventTrouble kind, std::string logMessage, const std::string& what);

  EventLoop& loop_;
  std::string program_;
  std::function<void(const EventTroubleReport&)> onTrouble_;
  Millis timeLimit_;
  std::list<std::unique_ptr<Run>> runs_;  // declared before processes_: gone after them
  std::list<HookEvent> waiting_;
  unsigned reported_ = 0;  // one bit per kind of trouble already reported
  QObject processes_;      // parent of every QProcess, those still being deleted included
};

}  // namespace zonbel
