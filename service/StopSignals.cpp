#include "service/StopSignals.h"

#include <fcntl.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace zonbel {

namespace {

// What the handlers touch.
int g_writeEnd = -1;
volatile sig_atomic_t g_firstStop = 0;

// The stop's last resort: a program still running this long after the first stop signal is
// held in a call that goes on waiting when a signal breaks in (one that Qt makes again at
// once); it ends as that signal ends a program that does not catch it.
void onStopOverdue(int) {
  int stop = g_firstStop;
  ::signal(stop, SIG_DFL);
  ::raise(stop);
}

void onStop(int signalNumber) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] ssize_t written = ::write(g_writeEnd, &byte, 1);
  if (g_firstStop == 0) {
    g_firstStop = signalNumber;
    ::alarm(StopSignals::kStopGraceSeconds);
  }
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(EventLoop& loop, std::function<void()> stop, std::function<void()> reload)
    : loop_(loop), stop_(std::move(stop)), reload_(std::move(reload)) {
  ::sigprocmask(SIG_SETMASK, nullptr, &previousMask_);
  if (reload_) readReloads();
  catchStops();
}

void StopSignals::readReloads() {
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  // Blocked before the signalfd is made, so that none comes in between and ends the program.
  ::sigprocmask(SIG_BLOCK, &hangUp, nullptr);
  reloadFd_ = ::signalfd(-1, &hangUp, SFD_NONBLOCK | SFD_CLOEXEC);
  if (reloadFd_ < 0) return;
  reloadWatch_ = loop_.watchDescriptor(
      reloadFd_, EventLoop::Readiness::Readable, [this] { reloadArrived(); }, "reload signal");
}

void StopSignals::catchStops() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_writeEnd = pipe_[1];
  stopWatch_ = loop_.watchDescriptor(
      pipe_[0], EventLoop::Readiness::Readable, [this] { stopArrived(); }, "stop signal");
  struct sigaction overdue {};
  overdue.sa_handler = onStopOverdue;
  sigemptyset(&overdue.sa_mask);
  ::sigaction(SIGALRM, &overdue, &previousAlarm_);
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that would wait on goes back to the loop at once.
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] != SIGHUP || !reload_) ::sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  if (reloadWatch_ != 0) loop_.removeWatch(reloadWatch_);
  if (stopWatch_ != 0) loop_.removeWatch(stopWatch_);
  if (pipe_[0] >= 0) {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      if (kSignals[i] != SIGHUP || !reload_) ::sigaction(kSignals[i], &previous_[i], nullptr);
    ::alarm(0);
    ::sigaction(SIGALRM, &previousAlarm_, nullptr);
    g_writeEnd = -1;
    g_firstStop = 0;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  if (reloadFd_ >= 0) {
    // A SIGHUP that came during the end is taken here: unblocked, it would end the process.
    signalfd_siginfo info{};
    while (::read(reloadFd_, &info, sizeof info) > 0) {
    }
    ::close(reloadFd_);
  }
  ::sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
}

void StopSignals::stopArrived() {
  unsigned char bytes[16];
  bool arrived = false;
  for (ssize_t n; (n = ::read(pipe_[0], bytes, sizeof bytes)) > 0;) arrived = true;
  if (arrived) stop_();
}

void StopSignals::reloadArrived() {
  signalfd_siginfo info{};
  bool arrived = false;
  while (::read(reloadFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) arrived = true;
  // Several that came at once ask for one reading.
  if (arrived) reload_();
}

}  // namespace zonbel
