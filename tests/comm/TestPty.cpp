/*
 * Plays the far end of a serial line through a pseudo-terminal's master. What send() writes there
 * becomes input on the slave, and what the program writes to the slave comes back through the
 * loop's watch into `received` and then the hook. The loop must therefore run for anything to be
 * received, and must outlive this object.
 */
#include "tests/comm/TestPty.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace zonbel::test {

TestPty::TestPty(EventLoop& loop) : loop_(loop) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slavePath_ = ptsname(master_);
  slaveKeeper_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(master_, &raw);
  // Without raw mode the terminal layer could echo sent bytes back or translate line ends.
  cfmakeraw(&raw);
  // TCSANOW: flushing here would lose nothing yet, but the tests rely on what was sent.
  tcsetattr(master_, TCSANOW, &raw);
  watch_ = loop_.watchDescriptor(
      master_, EventLoop::Readiness::Readable, [this] { readable(); }, "test pty far end");
}

TestPty::~TestPty() {
  // closeFarEnd() leaves master_ at -1, so neither the watch nor the descriptor is released twice.
  if (master_ >= 0) loop_.removeWatch(watch_);
  if (master_ >= 0) ::close(master_);
  if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
}

void TestPty::linkAs(const std::filesystem::path& folder, int n) const {
  std::filesystem::create_symlink(slavePath_, folder / ("COM" + std::to_string(n)));
}

void TestPty::send(std::string_view bytes) {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("pty write failed");
}

bool TestPty::waitUntilQueued() const {
  // Polling the test's own slave descriptor only looks: the bytes stay queued for the program to
  // read.
  pollfd slave{slaveKeeper_, POLLIN, 0};
  return ::poll(&slave, 1, 1000) == 1 && (slave.revents & POLLIN);
}

void TestPty::closeFarEnd() {
  // The watch goes first, so the loop never watches a closed descriptor.
  loop_.removeWatch(watch_);
  ::close(master_);
  master_ = -1;
}

void TestPty::readable() {
  char buffer[4096];
  ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got <= 0) return;
  std::string bytes(buffer, static_cast<std::size_t>(got));
  received += bytes;
  if (onReceived) onReceived(bytes);
}

}  // namespace zonbel::test
