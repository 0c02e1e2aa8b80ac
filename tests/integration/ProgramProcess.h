#pragma once
// The built programs as child processes, for the tests that start them as a user or a service
// manager would, and what such a test looks at from outside: the lock files, the signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/QtWait.h"

namespace zonbel::test {

// The program as a child process, its output collected line by line as it comes.
class ProgramProcess {
 public:
  // `prepare` may send the output elsewhere before the start (a file, a pipe).
  ProgramProcess(QtEventLoop& loop, const QStringList& arguments,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                 const char* program = ZONBEL_PROGRAM,
                 const std::function<void(QProcess&)>& prepare = {})
      : loop_(loop) {
    process_.setProcessEnvironment(environment);
    if (prepare) prepare(process_);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
      loop_.dispatch([this] { out_ += process_.readAllStandardOutput().toStdString(); });
    });
    QObject::connect(&process_, &QProcess::readyReadStandardError, [this] {
      loop_.dispatch([this] { err_ += process_.readAllStandardError().toStdString(); });
    });
    process_.start(program, arguments);
    process_.waitForStarted(5000);
  }
  ~ProgramProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;
  bool outHas(const std::string& text) {
    return WaitFor(
        loop_, [&] { return out_.find(text) != std::string::npos; }, kDeadline);
  }
  bool errHas(const std::string& text) {
    return WaitFor(
        loop_, [&] { return err_.find(text) != std::string::npos; }, kDeadline);
  }
  // Sends `signal` and waits for the end; the exit code, or -1 for no normal exit.
  int endWith(int signal) {
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    return finish();
  }
  int finish() {
    // A wait for output may have seen the end already; waitForFinished then says false.
    const bool ended = process_.state() == QProcess::NotRunning
                           ? process_.error() != QProcess::FailedToStart
                           : process_.waitForFinished(10000);
    if (!ended) return -2;
    readRest();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }
  qint64 pid() const { return process_.processId(); }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  void readRest() {
    out_ += process_.readAllStandardOutput().toStdString();
    err_ += process_.readAllStandardError().toStdString();
  }
  QtEventLoop& loop_;
  QProcess process_;
  std::string out_, err_;
};

// Waits for a state of another process that no event announces, looking every 10 ms.
inline bool WaitForState(QtEventLoop& loop, const std::function<bool()>& done) {
  EventLoop::TimerId look = loop.startTimer(Millis(10), true, [] {});
  bool reached = WaitFor(loop, done, kDeadline);
  loop.stopTimer(look);
  return reached;
}

// Lock files in /var/lock that name `pid` as their holder.
inline int LocksHeldBy(qint64 pid) {
  int held = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/var/lock", error)) {
    if (entry.path().filename().string().rfind("LCK..", 0) != 0) continue;
    // Anyone may put a FIFO there: opened without blocking, and only a regular file read.
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    char text[32] = {};
    const bool read =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::read(fd, text, sizeof text - 1) > 0;
    ::close(fd);
    if (read && std::strtoll(text, nullptr, 10) == pid) ++held;
  }
  return held;
}

// Whether the process has a handler of its own for SIGTERM (the "SigCgt" mask in /proc).
inline bool CatchesSigterm(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

}  // namespace zonbel::test
