/*
 * Carries a signal out of its handler through a pipe: the handler writes the signal number as one
 * byte, and take() reads it back in normal code. The write end sits in a process-wide variable, so
 * only one SignalPipe can work at a time. It is set before the handlers are installed, since a
 * signal may arrive at once.
 */
#include "signals.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace modemsim {
namespace {

volatile std::sig_atomic_t gWriteFd = -1;

constexpr std::array<int, 3> kEndSignals{SIGINT, SIGTERM, SIGHUP};

void onSignal(int number) {
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(gWriteFd, &byte, 1);
    errno = savedErrno;
}

void setHandler(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    if (::sigaction(number, &action, nullptr) < 0) {
        throw std::system_error(errno, std::generic_category(), "sigaction");
    }
}

void makeNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

SignalPipe::SignalPipe() {
    int fds[2];
    if (::pipe(fds) < 0) throw std::system_error(errno, std::generic_category(), "pipe");
    readFd_ = fds[0];
    writeFd_ = fds[1];
    makeNonBlocking(readFd_);
    // With a full pipe the handler's write must fail, not block.
    makeNonBlocking(writeFd_);
    gWriteFd = writeFd_;
    for (const int number : kEndSignals) setHandler(number, onSignal);
    setHandler(SIGPIPE, SIG_IGN);
}

SignalPipe::~SignalPipe() {
    for (const int number : kEndSignals) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        ::sigaction(number, &action, nullptr);
    }
    // The handlers are back to default by now, so none writes to a closed fd.
    gWriteFd = -1;
    ::close(readFd_);
    ::close(writeFd_);
}

int SignalPipe::take() {
    unsigned char byte = 0;
    if (::read(readFd_, &byte, 1) != 1) return 0;
    return byte;
}

}  // namespace modemsim
