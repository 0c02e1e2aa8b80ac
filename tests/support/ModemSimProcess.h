#pragma once
// The modem simulator as a child process for real-time tests: its pseudo-terminal linked as
// COMn in a folder, commands written to its standard input, and the events it prints read as
// they come, through the Qt event loop, each with the simulator's own time stamp.
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "components/EventLoop.h"

namespace zonbel::test {

struct SimEvent {
  double seconds;      // the simulator's clock
  std::string kind;    // RX, TX, DIAL, CANCEL, CMD, RING, RESULT...
  std::string detail;  // the rest of the line
};

class ModemSimProcess {
 public:
  ModemSimProcess(EventLoop& loop, const std::string& simulator, std::vector<std::string> args)
      : loop_(loop) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      std::vector<char*> argv{const_cast<char*>(simulator.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(simulator.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toSim_ = in[1];
    fromSim_ = out[0];
    ::fcntl(fromSim_, F_SETFL, O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(fromSim_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [this] { loop_.dispatch([this] { readLines(); }); });
  }
  ~ModemSimProcess() {
    notifier_.reset();
    if (toSim_ >= 0) ::close(toSim_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fromSim_ >= 0) ::close(fromSim_);
  }

  void send(const std::string& command) {
    std::string line = command + "\n";
    [[maybe_unused]] auto n = ::write(toSim_, line.data(), line.size());
  }
  // Events of `kind` so far.
  std::vector<SimEvent> events(const std::string& kind) const {
    std::vector<SimEvent> found;
    for (const auto& e : events_)
      if (e.kind == kind) found.push_back(e);
    return found;
  }
  const std::vector<SimEvent>& all() const { return events_; }
  bool started() const { return pid_ > 0; }

 private:
  void readLines() {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fromSim_, buffer, sizeof buffer)) > 0) pending_.append(buffer, n);
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      parse(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
    if (n == 0) notifier_->setEnabled(false);  // the simulator has gone
  }
  void parse(const std::string& line) {
    auto space = line.find(' ');
    if (space == std::string::npos) return;
    char* end = nullptr;
    double seconds = std::strtod(line.c_str(), &end);
    if (end != line.c_str() + space) return;  // no time stamp: the PTY line, help text
    auto rest = line.substr(space + 1);
    auto kindEnd = rest.find(' ');
    events_.push_back(SimEvent{seconds, rest.substr(0, kindEnd),
                               kindEnd == std::string::npos ? "" : rest.substr(kindEnd + 1)});
  }

  EventLoop& loop_;
  pid_t pid_ = -1;
  int toSim_ = -1;
  int fromSim_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::string pending_;
  std::vector<SimEvent> events_;
};

}  // namespace zonbel::test
