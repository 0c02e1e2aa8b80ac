/*
 * Runs a program once per event, one child process at a time. run() starts the event at once or
 * queues it while run_ is set; the child's hooks bring its output and its end back, and ended()
 * judges the result, frees run_ and starts the next event in the queue. The bits in reported_ mute
 * a kind of trouble that was already told, until outageOver() clears its bit.
 */
#include "notify/EventProgram.h"

#include <csignal>

#include "components/OneShotTimer.h"
#include "notify/ChildProcess.h"
#include "notify/EventEnvironment.h"

namespace zonbel {

// What belongs to one run and ends with it: resetting run_ drops the child, its timer and the
// timeout mark together.
struct EventProgram::Run {
  explicit Run(EventLoop& loop) : limit{loop, "event program time limit"} {}
  std::unique_ptr<ChildProcess> child;
  // Declared after the child, so that it stops before the child goes.
  OneShotTimer limit;
  bool timedOut = false;
};

EventProgram::EventProgram(EventLoop& loop, std::string program, EventProgramOutputs outputs,
                           std::vector<std::string> environment, Millis timeLimit)
    : loop_(loop),
      program_(std::move(program)),
      out_(std::move(outputs)),
      environment_(std::move(environment)),
      timeLimit_(timeLimit) {}

EventProgram::~EventProgram() { EndAllRuns(); }

void EventProgram::EndAllRuns() {
  waiting_.clear();
  run_.reset();  // the child goes with its process group
}

int EventProgram::runningPid() const { return run_ && run_->child ? run_->child->pid() : -1; }

void EventProgram::run(NotifyEvent event) {
  if (!run_) {
    start(event);
    return;
  }
  // With 100 waiting, the oldest makes room and the new event brings the queue back to 100; the
  // run under way is not counted.
  if (waiting_.size() >= kMostWaiting) {
    waiting_.pop_front();
    trouble(EventTrouble::Dropped, "Event Program Busy, Events Dropped",
            "is still running with " + std::to_string(kMostWaiting) +
                " events waiting; the oldest waiting are dropped");
  }
  waiting_.push_back(std::move(event));
}

void EventProgram::start(const NotifyEvent& event) {
  run_ = std::make_unique<Run>(loop_);
  std::vector<std::string> environment = environment_;
  for (std::string& variable : EventVariables(event)) environment.push_back(std::move(variable));
  ChildHooks hooks{[this](std::string_view line) { output(line); },
                   [this] {
                     if (out_.outputLine)
                       out_.outputLine("zonbel: event program " + program_ +
                                       ": (further output of this run left out)");
                   },
                   [this](const ChildEnd& end) { ended(end); }};
  ChildLimits limits{static_cast<std::size_t>(kMostOutputLines), kMostOutputBytes,
                     kEventProgramNiceness};
  run_->child = std::make_unique<ChildProcess>(loop_, program_,
                                               std::vector<std::string>{event.text, event.logLine},
                                               environment, limits, std::move(hooks));
  // run_ stays set until then, so later events queue, and judge() can still read startError() from
  // the child. No time limit is needed.
  if (!run_->child->startError().empty()) return;  // its end comes through the loop
  Run& run = *run_;
  // The reference to the run holds because the timer is a member of that same Run and goes with
  // it. The callback does not finish the run: it marks it and ends the group, and ended() follows
  // when the child's end is reported.
  run.limit.start(timeLimit_, [&run] {
    run.timedOut = true;
    run.child->endGroup();
  });
}

void EventProgram::output(std::string_view line) {
  if (out_.outputLine)
    out_.outputLine("zonbel: event program " + program_ + ": " + std::string(line));
}

void EventProgram::ended(const ChildEnd& end) {
  // Must come before the reset, since judge() reads the start error and the timeout mark from
  // run_.
  judge(end);
  run_.reset();
  if (waiting_.empty()) {
    outageOver(EventTrouble::Dropped);
  } else {
    // Moved out before the pop, as start() takes a reference and the queue's element is gone by
    // then.
    NotifyEvent next = std::move(waiting_.front());
    waiting_.pop_front();
    start(next);
  }
  // The next event may have been started already, so running() can be 1 here.
  if (onRunEnded) onRunEnded();
}

// The order of the cases matters: a run ended at its time limit may also show a signal or a
// status, and must be told as timed out, not as failed. The default limit of 30000 ms reads as "30
// s".
void EventProgram::judge(const ChildEnd& end) {
  if (!end.started) {
    trouble(EventTrouble::DidNotStart, "Event Program Did Not Start",
            "could not be started: " + run_->child->startError());
  } else if (run_->timedOut) {
    trouble(EventTrouble::TimedOut, "Event Program Timed Out",
            "ran longer than " + std::to_string(timeLimit_.count() / 1000) + " s and was ended");
  } else if (end.bySignal && !(end.outputCut && end.signal == SIGPIPE)) {
    // SIGPIPE after its output was cut is the end this program gave it, no fault of its own.
    trouble(EventTrouble::Failed, "Event Program Failed", "was ended by a signal");
  } else if (!end.bySignal && end.exitCode != 0) {
    trouble(EventTrouble::Failed, "Event Program Failed",
            "exited with status " + std::to_string(end.exitCode));
  } else {
    // Dropped is left out: a good run does not mean the queue has caught up, so ended() clears
    // that one when nothing waits.
    for (EventTrouble kind :
         {EventTrouble::DidNotStart, EventTrouble::Failed, EventTrouble::TimedOut})
      outageOver(kind);
  }
}

void EventProgram::trouble(EventTrouble kind, std::string logMessage, const std::string& what) {
  // Each kind has its own bit, Failed 1u << 1 = 2 and Dropped 1u << 3 = 8, so a reported failure
  // does not mute a later timeout.
  unsigned bit = 1u << static_cast<unsigned>(kind);
  if (reported_ & bit) return;
  reported_ |= bit;
  const char* until =
      kind == EventTrouble::Dropped ? "until it has caught up" : "until a run goes well";
  if (out_.trouble)
    out_.trouble(
        {kind, std::move(logMessage),
         "zonbel: event program \"" + program_ + "\" " + what + " (reported once " + until + ")"});
}

void EventProgram::outageOver(EventTrouble kind) {
  reported_ &= ~(1u << static_cast<unsigned>(kind));
}

}  // namespace zonbel
