/*
 * Sets up a raw, non-blocking pseudo-terminal master, then on each serve call cuts the input into
 * lines and answers those starting with AT; an unfinished line stays in line_ for the next call.
 */
#include "bench/app/PtyAnswerer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace zonbel::bench {

PtyAnswerer::PtyAnswerer() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0) return;
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    ::close(master);
    return;
  }
  termios raw{};
  tcgetattr(master, &raw);
  cfmakeraw(&raw);
  tcsetattr(master, TCSANOW, &raw);
  slave_ = ptsname(master);
  // Set last, so ok() stays false after any early return above.
  master_ = master;
}

PtyAnswerer::~PtyAnswerer() {
  if (master_ >= 0) ::close(master_);
}

int PtyAnswerer::serve(int waitMs) {
  pollfd readable{master_, POLLIN, 0};
  // Until someone opens the slave, the master reads as hung up: that is no input.
  if (::poll(&readable, 1, waitMs) <= 0 || !(readable.revents & POLLIN)) {
    // A hang-up ends poll at once; sleeping waitMs here keeps a caller's loop from spinning.
    if (readable.revents & POLLHUP) ::poll(nullptr, 0, waitMs);
    return 0;
  }
  char buffer[256];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  int answered = 0;
  for (ssize_t i = 0; i < got; ++i) {
    const char c = buffer[i];
    if (c != '\r' && c != '\n') {
      line_.push_back(c);
      continue;
    }
    // "AT\r\n" gets one OK: the \n finds line_ already empty.
    if (line_.size() >= 2 && (line_[0] == 'A' || line_[0] == 'a') &&
        (line_[1] == 'T' || line_[1] == 't')) {
      [[maybe_unused]] const ssize_t sent = ::write(master_, "\r\nOK\r\n", 6);
      ++answered;
    }
    line_.clear();
  }
  return answered;
}

}  // namespace zonbel::bench
