/*
 * Starts a program, reads its costs from /proc while it lives, then ends and reaps it. pid_ ties
 * these steps together: it is positive from a successful spawn until running() or stop() has
 * reaped the child, and -1 otherwise. The destructor calls stop(), so it can block while the child
 * ends.
 */
#include "bench/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace zonbel::bench {

namespace {

// Inherited entries named by a change are left out first, then the changes are appended. With A=1
// and B=2 inherited, the changes "A=3" and "B" leave only A=3.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> merged;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry; ++entry) {
    const std::string current(*entry);
    bool replaced = false;
    for (const std::string& change : changes)
      replaced = replaced || nameOf(change) == nameOf(current);
    if (!replaced) merged.push_back(current);
  }
  for (const std::string& change : changes)
    if (change.find('=') != std::string::npos) merged.push_back(change);  // "NAME" alone removes
  return merged;
}

// The result points into the strings' own buffers, so they must outlive it unaltered. The closing
// null marks the end for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  result.reserve(strings.size() + 1);
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// The first field of a task's schedstat: nanoseconds it has run.
double taskCpuMs(const std::filesystem::path& task) {
  std::ifstream schedstat(task / "schedstat");
  double nanoseconds = 0;
  schedstat >> nanoseconds;
  return nanoseconds / 1e6;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, int outputFd) {
  std::vector<std::string> args = arguments;
  std::vector<std::string> env = mergedEnvironment(environment);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // Taken before the spawn, so that the cost of starting the process counts too.
  spawnedAt_ = Clock::now();
  pid_t pid = -1;
  // posix_spawn does not search PATH, so the first argument must be a path. On failure pid_ stays
  // -1, and running() and stop() then do nothing.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG, zero means the child exists but has not ended.
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;  // reaped: its number may be another process's soon
  return false;
}

ChildFigures ChildProcess::figures() const {
  ChildFigures figures;
  const std::filesystem::path proc = "/proc/" + std::to_string(pid_);
  std::error_code error;
  // If the task directory cannot be opened, the error code makes the range empty and the processor
  // time stays 0.
  for (const auto& task : std::filesystem::directory_iterator(proc / "task", error))
    figures.cpuMs += taskCpuMs(task.path());
  std::ifstream rollup(proc / "smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    double kilobytes = 0;
    char key[64] = {};
    if (std::sscanf(line.c_str(), "%63[^:]: %lf kB", key, &kilobytes) != 2) continue;
    if (std::strcmp(key, "Rss") == 0) figures.residentMb = kilobytes / 1024;
    // Both kinds add up: 1024 kB clean and 2048 kB dirty make 3 MB.
    if (std::strcmp(key, "Private_Clean") == 0 || std::strcmp(key, "Private_Dirty") == 0)
      figures.uniqueMb += kilobytes / 1024;
  }
  return figures;
}

void ChildProcess::stop() {
  if (pid_ <= 0) return;
  // A pidfd turns readable when its process ends, which allows a wait with a time limit that does
  // not reap the child. Until waitpid below, the number cannot pass to another process, so both
  // signals reach the right one.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  ::kill(pid_, SIGTERM);
  pollfd watch{ended, POLLIN, 0};
  // Without a pidfd there is nothing to wait on, and SIGKILL follows at once.
  if (ended < 0 || ::poll(&watch, 1, 2000) <= 0) ::kill(pid_, SIGKILL);
  if (ended >= 0) ::close(ended);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

double MsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

}  // namespace zonbel::bench
