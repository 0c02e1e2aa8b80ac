#include "notify/EventProgram.h"

#include "components/OneShotTimer.h"
#include "notify/ChildProcess.h"
#include "notify/EventEnvironment.h"

namespace zonbel {

struct EventProgram::Run {
  explicit Run(EventLoop& loop) : limit{loop, "event program time limit"} {}
  std::unique_ptr<ChildProcess> child;
  // Declared after the child, so that it stops before the child goes.
  OneShotTimer limit;
  int outputLines = 0;
  bool timedOut = false;
  bool over = false;
};

EventProgram::EventProgram(EventLoop& loop, std::string program, EventProgramOutputs outputs,
                           std::vector<std::string> environment, Millis timeLimit)
    : loop_(loop),
      program_(std::move(program)),
      out_(std::move(outputs)),
      environment_(std::move(environment)),
      timeLimit_(timeLimit) {}

EventProgram::~EventProgram() {
  waiting_.clear();
  for (auto& run : runs_) run->over = true;
  runs_.clear();  // each child goes with its process group
}

void EventProgram::run(NotifyEvent event) {
  if (running() < kMostRunning) {
    start(event);
    return;
  }
  if (waiting_.size() < kMostWaiting) {
    waiting_.push_back(std::move(event));
    return;
  }
  trouble(EventTrouble::Dropped, "Event Program Busy, Events Dropped",
          std::to_string(kMostRunning) + " still running and " + std::to_string(kMostWaiting) +
              " events waiting; later events are dropped");
}

void EventProgram::start(const NotifyEvent& event) {
  runs_.push_back(std::make_unique<Run>(loop_));
  Run& run = *runs_.back();
  std::vector<std::string> environment = environment_;
  for (std::string& variable : EventVariables(event)) environment.push_back(std::move(variable));
  ChildHooks hooks{
      [this, &run](std::string_view line) { loop_.dispatch([&] { output(run, line); }); },
      [this, &run](const ChildEnd& end) {
        loop_.dispatch([&] { ended(run, end.started, end.exitCode, end.bySignal); });
      }};
  run.child = std::make_unique<ChildProcess>(
      program_, std::vector<std::string>{event.text, event.logLine}, environment, std::move(hooks));
  if (!run.child->startError().empty()) return;  // its end comes through Qt's loop
  run.limit.start(timeLimit_, [&run] {
    run.timedOut = true;
    run.child->endGroup();
  });
}

void EventProgram::output(Run& run, std::string_view line) {
  if (run.over || !out_.outputLine) return;
  ++run.outputLines;
  if (run.outputLines <= kMostOutputLines)
    out_.outputLine("zonbel: event program " + program_ + ": " + std::string(line));
  else if (run.outputLines == kMostOutputLines + 1)
    out_.outputLine("zonbel: event program " + program_ +
                    ": (further output of this run left out)");
}

void EventProgram::ended(Run& run, bool started, int exitCode, bool bySignal) {
  if (run.over) return;
  run.over = true;
  run.limit.stop();
  if (!started)
    trouble(EventTrouble::DidNotStart, "Event Program Did Not Start",
            "could not be started: " + run.child->startError());
  else if (run.timedOut)
    trouble(EventTrouble::TimedOut, "Event Program Timed Out",
            "ran longer than " + std::to_string(timeLimit_.count() / 1000) + " s and was ended");
  else if (bySignal)
    trouble(EventTrouble::Failed, "Event Program Failed", "was ended by a signal");
  else if (exitCode != 0)
    trouble(EventTrouble::Failed, "Event Program Failed",
            "exited with status " + std::to_string(exitCode));
  runs_.remove_if([&](const std::unique_ptr<Run>& r) { return r.get() == &run; });
  if (!waiting_.empty() && running() < kMostRunning) {
    NotifyEvent next = std::move(waiting_.front());
    waiting_.pop_front();
    start(next);
  }
  if (onRunEnded) onRunEnded();
}

void EventProgram::trouble(EventTrouble kind, std::string logMessage, const std::string& what) {
  unsigned bit = 1u << static_cast<unsigned>(kind);
  if (reported_ & bit) return;
  reported_ |= bit;
  if (out_.trouble)
    out_.trouble({kind, std::move(logMessage),
                  "zonbel: event program \"" + program_ + "\" " + what + " (reported once)"});
}

}  // namespace zonbel
