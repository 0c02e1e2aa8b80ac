#include "notify/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zonbel {

namespace {

// The signals this program catches or ignores go back to their defaults in the run.
sigset_t DefaultedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2})
    sigaddset(&set, signal);
  return set;
}

std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// A control character (NUL, CR, ESC, DEL...) shown as the caller-ID text shows one.
char Printable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f ? '?' : c;
}

}  // namespace

ChildProcess::ChildProcess(EventLoop& loop, const std::string& program,
                           const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, ChildLimits limits,
                           ChildHooks hooks)
    : loop_(loop), limits_(limits), hooks_(std::move(hooks)) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    startError_ = std::strerror(errno);
  } else {
    outputFd_ = pipeEnds[0];
    spawn(program, arguments, environment, pipeEnds[1]);
    ::close(pipeEnds[1]);
  }
  if (startError_.empty()) {
    lowerPriority();
    watch();
  }
  if (startError_.empty()) return;
  loop_.post(lifetime_.guard([this] {
    tellEnd(ChildEnd{false, 0, false, 0, false});
  }),
             "child process did not start");
}

ChildProcess::~ChildProcess() {
  if (endWatch_ != 0) loop_.removeWatch(endWatch_);
  closeOutput();
  if (pid_ > 0 && !reaped_) {
    endGroup();
    ::waitpid(pid_, nullptr, 0);
  }
  if (pidFd_ >= 0) ::close(pidFd_);
}

void ChildProcess::spawn(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, int outputEnd) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, outputEnd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, outputEnd, STDERR_FILENO);
  // Nothing else of this program's goes along: not the modem's port, its lock, nor the
  // broker's socket, which a program left running would otherwise hold open.
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaulted = DefaultedSignals();
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaulted);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> argPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(environment);
  int failed = ::posix_spawnp(&pid_, program.c_str(), &files, &attributes, argPointers.data(),
                              envPointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    pid_ = -1;
    startError_ = std::strerror(failed);
  }
}

// posix_spawn has no attribute for the nice value (POSIX_SPAWN_SETSCHEDULER sets a policy,
// not a niceness), so it is set on the child right after the spawn, through its pid: the
// program has then barely begun, and whatever it starts later inherits the lower priority.
// Failing is harmless: the run goes on at the watch's own priority.
void ChildProcess::lowerPriority() const {
  if (limits_.niceness <= 0) return;
  errno = 0;
  const int own = ::getpriority(PRIO_PROCESS, 0);
  if (errno != 0) return;
  const int wanted = std::min(own + limits_.niceness, 19);
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid_), wanted);
}

void ChildProcess::watch() {
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd_ < 0) {
    startError_ = std::string("cannot be watched: ") + std::strerror(errno);
    return;  // the destructor ends it
  }
  ::fcntl(outputFd_, F_SETFL, O_NONBLOCK);
  outputWatch_ = loop_.watchDescriptor(
      outputFd_, EventLoop::Readiness::Readable, [this] { readOutput(); }, "child output");
  endWatch_ = loop_.watchDescriptor(
      pidFd_, EventLoop::Readiness::Readable, [this] { reap(); }, "child end");
}

void ChildProcess::endGroup() {
  if (pid_ > 0 && !reaped_) ::kill(-pid_, SIGKILL);
}

bool ChildProcess::readOutput() {
  if (outputFd_ < 0) return false;
  // One more byte than the cap lets through: it tells a cut from an output that just fits.
  char buffer[4096];
  const std::size_t room = limits_.mostBytes + 1 - bytesRead_;
  ssize_t got;
  do {
    got = ::read(outputFd_, buffer, std::min(sizeof buffer, room));
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    outputChunk(std::string_view(buffer, static_cast<std::size_t>(got)));
    return outputFd_ >= 0;
  }
  // At the end of all writers the pipe stays readable: nothing more to watch there.
  if (got == 0) closeOutput();
  return false;
}

void ChildProcess::outputChunk(std::string_view chunk) {
  for (char c : chunk) {
    if (linesRead_ >= limits_.mostLines || bytesRead_ >= limits_.mostBytes) {
      cutOutput();
      return;
    }
    ++bytesRead_;
    if (c == '\n') {
      ++linesRead_;
      if (hooks_.outputLine) hooks_.outputLine(partialLine_);
      partialLine_.clear();
    } else if (partialLine_.size() < kLongestOutputLine) {
      partialLine_ += Printable(c);
    }
  }
}

void ChildProcess::deliverPartialLine() {
  if (!partialLine_.empty() && hooks_.outputLine) hooks_.outputLine(partialLine_);
  partialLine_.clear();
}

void ChildProcess::cutOutput() {
  closeOutput();
  outputCut_ = true;
  deliverPartialLine();
  if (hooks_.outputCut) hooks_.outputCut();
}

void ChildProcess::closeOutput() {
  if (outputWatch_ != 0) loop_.removeWatch(outputWatch_);
  outputWatch_ = 0;
  if (outputFd_ >= 0) ::close(outputFd_);
  outputFd_ = -1;
}

void ChildProcess::reap() {
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return;
  reaped_ = true;
  loop_.removeWatch(endWatch_);
  endWatch_ = 0;
  // What it wrote before it ended; bounded by the cap, and a program it left behind that
  // still holds the pipe cannot make this wait.
  while (readOutput()) {
  }
  closeOutput();
  deliverPartialLine();
  ChildEnd end{true, WIFEXITED(status) ? WEXITSTATUS(status) : 0, WIFSIGNALED(status),
               WIFSIGNALED(status) ? WTERMSIG(status) : 0, outputCut_};
  loop_.post(lifetime_.guard([this, end] { tellEnd(end); }), "child process ended");
}

void ChildProcess::tellEnd(const ChildEnd& end) {
  // The hook may delete this object: it runs from a copy of its own.
  std::function<void(const ChildEnd&)> ended = hooks_.ended;
  if (ended) ended(end);
}

}  // namespace zonbel
