#pragma once
// A program started the way a shell or a service manager starts it (posix_spawn), clocked from
// that moment, and what the kernel says it costs: processor time of all its threads, resident
// and unique memory. For benches that set the program beside an anchor in one run.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zonbel::bench {

using Clock = std::chrono::steady_clock;

struct ChildFigures {
  double cpuMs = 0;       // user and system time of every live thread since exec
  double residentMb = 0;  // Rss
  double uniqueMb = 0;    // USS: the pages no other process shares (Private_Clean + _Dirty)
};

class ChildProcess {
 public:
  // `environment` holds NAME=VALUE entries added to (or replacing those of) this process's.
  // Standard output and error go to `outputFd` (-1: /dev/null).
  ChildProcess(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, int outputFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Whether it still runs (an ended child is reaped here).
  bool running();
  pid_t pid() const { return pid_; }
  Clock::time_point spawnedAt() const { return spawnedAt_; }
  ChildFigures figures() const;
  // SIGTERM, then SIGKILL if it has not ended within two seconds.
  void stop();

 private:
  pid_t pid_ = -1;
  Clock::time_point spawnedAt_;
};

// Milliseconds of `clock` since `from`.
double MsSince(Clock::time_point from);

}  // namespace zonbel::bench
