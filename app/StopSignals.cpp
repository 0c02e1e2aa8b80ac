#include "app/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zonbel {

namespace {

int g_writeEnd = -1;  // the one thing the handler touches

void onSignal(int signalNumber) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] ssize_t written = ::write(g_writeEnd, &byte, 1);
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
  g_writeEnd = -1;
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
