#include "app/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zonbel {

namespace {

// What the handlers touch.
int g_writeEnd = -1;
volatile sig_atomic_t g_hupReloads = 0;
volatile sig_atomic_t g_firstStop = 0;

// The stop's last resort: a program still running this long after the first stop signal is
// held in a call that goes on waiting when a signal breaks in (one that Qt makes again at
// once); it ends as that signal ends a program that does not catch it.
void onStopOverdue(int) {
  int stop = g_firstStop;
  ::signal(stop, SIG_DFL);
  ::raise(stop);
}

void onSignal(int signalNumber) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] ssize_t written = ::write(g_writeEnd, &byte, 1);
  if (g_firstStop == 0 && !(signalNumber == SIGHUP && g_hupReloads)) {
    g_firstStop = signalNumber;
    ::alarm(StopSignals::kStopGraceSeconds);
  }
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(EventLoop& loop, std::function<void()> stop, std::function<void()> reload)
    : loop_(loop), stop_(std::move(stop)), reload_(std::move(reload)) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_writeEnd = pipe_[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { arrived(); });
  g_hupReloads = reload_ ? 1 : 0;
  struct sigaction overdue {};
  overdue.sa_handler = onStopOverdue;
  sigemptyset(&overdue.sa_mask);
  ::sigaction(SIGALRM, &overdue, &previousAlarm_);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    // No SA_RESTART for a stop: a call that would wait on goes back to the loop at once.
    bool reloads = kSignals[i] == SIGHUP && reload_;
    action.sa_flags = static_cast<int>(reloads ? SA_RESTART : SA_RESETHAND);
    ::sigaction(kSignals[i], &action, &previous_[i]);
  }
}

StopSignals::~StopSignals() {
  if (pipe_[0] < 0) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    ::sigaction(kSignals[i], &previous_[i], nullptr);
  ::alarm(0);
  ::sigaction(SIGALRM, &previousAlarm_, nullptr);
  g_writeEnd = -1;
  g_firstStop = 0;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void StopSignals::arrived() {
  unsigned char bytes[16];
  bool stop = false, reload = false;
  for (ssize_t n; (n = ::read(pipe_[0], bytes, sizeof bytes)) > 0;)
    for (ssize_t i = 0; i < n; ++i) (bytes[i] == SIGHUP && reload_ ? reload : stop) = true;
  if (stop)
    loop_.dispatch(stop_);
  else if (reload)
    loop_.dispatch(reload_);
}

}  // namespace zonbel
