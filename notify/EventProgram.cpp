#include "notify/EventProgram.h"

#include <signal.h>
#include <unistd.h>

#include <QProcessEnvironment>
#include <QStringList>

namespace zonbel {

struct EventProgram::Run {
  QProcess* process;  // owned by processes_
  EventLoop::TimerId limit = 0;
  bool timedOut = false;
  bool over = false;
};

namespace {

QString Local(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Ends the program and whatever it started: it leads a process group of its own.
void EndGroup(QProcess& process) {
  qint64 pid = process.processId();
  if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace

EventProgram::EventProgram(EventLoop& loop, std::string program,
                           std::function<void(const EventTroubleReport&)> onTrouble,
                           Millis timeLimit)
    : loop_(loop),
      program_(std::move(program)),
      onTrouble_(std::move(onTrouble)),
      timeLimit_(timeLimit) {}

EventProgram::~EventProgram() {
  waiting_.clear();
  for (auto& run : runs_) {
    run->over = true;
    run->process->disconnect();
    if (run->limit) loop_.stopTimer(run->limit);
    EndGroup(*run->process);
    run->process->waitForFinished(1000);
  }
}

void EventProgram::run(HookEvent event) {
  if (running() < kMostRunning) {
    start(std::move(event));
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

void EventProgram::start(HookEvent event) {
  runs_.push_back(std::make_unique<Run>(Run{new QProcess(&processes_)}));
  Run& run = *runs_.back();
  QProcess& process = *run.process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZONBEL_EVENT", Local(event.text));
  environment.insert("ZONBEL_CALLER", Local(event.caller));
  process.setProcessEnvironment(environment);
  process.setProgram(Local(program_));
  process.setArguments({Local(event.text), Local(event.logLine)});
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.setChildProcessModifier([] { ::setsid(); });
  QObject::connect(&process, &QProcess::finished,
                   [this, &run](int code, QProcess::ExitStatus status) {
                     loop_.dispatch([&] { ended(run, true, code, status); });
                   });
  QObject::connect(&process, &QProcess::errorOccurred, [this, &run](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    loop_.dispatch([&] { ended(run, false, 0, QProcess::NormalExit); });
  });
  run.limit = loop_.startTimer(
      timeLimit_, false, [this, &run] { timedOut(run); }, "event program time limit");
  process.start();
}

void EventProgram::timedOut(Run& run) {
  run.limit = 0;
  run.timedOut = true;
  EndGroup(*run.process);
}

void EventProgram::ended(Run& run, bool started, int exitCode, QProcess::ExitStatus status) {
  if (run.over) return;
  run.over = true;
  if (run.limit) loop_.stopTimer(run.limit);
  if (!started)
    trouble(EventTrouble::DidNotStart, "Event Program Did Not Start",
            "could not be started: " + run.process->errorString().toStdString());
  else if (run.timedOut)
    trouble(EventTrouble::TimedOut, "Event Program Timed Out",
            "ran longer than " + std::to_string(timeLimit_.count() / 1000) + " s and was ended");
  else if (status == QProcess::CrashExit)
    trouble(EventTrouble::Failed, "Event Program Failed", "was ended by a signal");
  else if (exitCode != 0)
    trouble(EventTrouble::Failed, "Event Program Failed",
            "exited with status " + std::to_string(exitCode));
  // The QProcess is inside its own signal: it goes once Qt's loop is back.
  run.process->disconnect();
  run.process->deleteLater();
  runs_.remove_if([&](const std::unique_ptr<Run>& r) { return r.get() == &run; });
  if (!waiting_.empty() && running() < kMostRunning) {
    HookEvent next = std::move(waiting_.front());
    waiting_.pop_front();
    start(std::move(next));
  }
  if (onRunEnded) onRunEnded();
}

void EventProgram::trouble(EventTrouble kind, std::string logMessage, const std::string& what) {
  unsigned bit = 1u << static_cast<unsigned>(kind);
  if (reported_ & bit) return;
  reported_ |= bit;
  if (onTrouble_)
    onTrouble_({kind, std::move(logMessage),
                "zonbel: event program \"" + program_ + "\" " + what + " (reported once)"});
}

}  // namespace zonbel
