#include "notify/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "notify/SocketWatch.h"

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

void Release(std::unique_ptr<QObject>& object) {
  if (object) object.release()->deleteLater();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, ChildHooks hooks)
    : hooks_(std::move(hooks)) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    startError_ = std::strerror(errno);
    return;
  }
  outputFd_ = pipeEnds[0];
  spawn(program, arguments, environment, pipeEnds[1]);
  ::close(pipeEnds[1]);
  if (startError_.empty()) watch();
  if (startError_.empty()) return;
  failureTeller_ = std::make_unique<QObject>();
  QTimer::singleShot(0, failureTeller_.get(), [this] { tellEnd(ChildEnd{false, 0, false}); });
}

ChildProcess::~ChildProcess() {
  Release(failureTeller_);
  Release(endNotifier_);
  Release(outputNotifier_);
  if (pid_ > 0 && !reaped_) {
    endGroup();
    ::waitpid(pid_, nullptr, 0);
  }
  if (pidFd_ >= 0) ::close(pidFd_);
  if (outputFd_ >= 0) ::close(outputFd_);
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

void ChildProcess::watch() {
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidFd_ < 0) {
    startError_ = std::string("cannot be watched: ") + std::strerror(errno);
    return;  // the destructor ends it
  }
  ::fcntl(outputFd_, F_SETFL, O_NONBLOCK);
  outputNotifier_ = std::make_unique<QSocketNotifier>(outputFd_, QSocketNotifier::Read);
  QObject::connect(outputNotifier_.get(), &QSocketNotifier::activated, [this] { readOutput(); });
  endNotifier_ = std::make_unique<QSocketNotifier>(pidFd_, QSocketNotifier::Read);
  QObject::connect(endNotifier_.get(), &QSocketNotifier::activated, [this] { reap(); });
}

void ChildProcess::endGroup() {
  if (pid_ > 0 && !reaped_) ::kill(-pid_, SIGKILL);
}

void ChildProcess::readOutput() {
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
    if (got > 0) {
      outputChunk(std::string_view(buffer, static_cast<std::size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // At the end of all writers, or nothing more for now.
    if (got == 0 && outputNotifier_) outputNotifier_->setEnabled(false);
    return;
  }
}

void ChildProcess::outputChunk(std::string_view chunk) {
  for (char c : chunk) {
    if (c == '\n') {
      if (hooks_.outputLine) hooks_.outputLine(partialLine_);
      partialLine_.clear();
    } else if (partialLine_.size() < kLongestOutputLine) {
      partialLine_ += c;
    }
  }
}

void ChildProcess::reap() {
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return;
  reaped_ = true;
  Release(endNotifier_);
  if (outputNotifier_ && outputNotifier_->isEnabled()) readOutput();
  Release(outputNotifier_);
  if (!partialLine_.empty() && hooks_.outputLine) hooks_.outputLine(partialLine_);
  partialLine_.clear();
  tellEnd(ChildEnd{true, WIFEXITED(status) ? WEXITSTATUS(status) : 0, WIFSIGNALED(status)});
}

void ChildProcess::tellEnd(const ChildEnd& end) {
  // The hook may delete this object: it runs from a copy of its own.
  std::function<void(const ChildEnd&)> ended = hooks_.ended;
  if (ended) ended(end);
}

}  // namespace zonbel
