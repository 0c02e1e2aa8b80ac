/*
 * Joins a modem on a chosen event loop to a pseudo-terminal whose master end the benchmark holds.
 * BenchLine's member order creates the pty and its COM link before the line and port that use
 * them. Once arm returns, the benchmark sends rings through far while the loop runs.
 */
#include "bench/comm/BenchLine.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "components/OneShotTimer.h"
#include "components/PosixEventLoop.h"
#include "components/QtEventLoop.h"

namespace zonbel::bench {

FarEnd::FarEnd(const std::filesystem::path& folder, int n) {
  // Non-blocking, so readAvailable returns at once when nothing is waiting, and send throws on a
  // full buffer instead of stalling.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  std::string slave = ptsname(master_);
  slaveKeeper_ = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(master_, &raw);
  // Without raw mode the terminal would echo the far end's bytes back and turn its CR into LF.
  cfmakeraw(&raw);
  tcsetattr(master_, TCSANOW, &raw);
  std::filesystem::create_symlink(slave, folder / ("COM" + std::to_string(n)));
}

FarEnd::~FarEnd() {
  ::close(master_);
  ::close(slaveKeeper_);
}

void FarEnd::send(std::string_view bytes) const {
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("pty write failed");
}

std::string FarEnd::readAvailable() const {
  char buffer[4096];
  ssize_t got = ::read(master_, buffer, sizeof buffer);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

const char* NameOf(LoopKind kind) { return kind == LoopKind::Qt ? "Qt's loop" : "epoll loop"; }

std::unique_ptr<EventLoop> MakeLoop(LoopKind kind) {
  if (kind == LoopKind::Qt) return std::make_unique<QtEventLoop>();
  return std::make_unique<PosixEventLoop>();
}

BenchLine::BenchLine(LoopKind kind) : ownLoop(MakeLoop(kind)), loop(*ownLoop) {
  port.setComNumber(kPort);
  loop.setExceptionDisplay([](const std::exception& e) {
    throw std::runtime_error(std::string("unexpected failure: ") + e.what());
  });
}

void BenchLine::arm(int rings) {
  // The program writes "AT" inside ModemArmAnswer; the far end answers from the loop it waits in.
  OneShotTimer answer(loop, "far end answers AT");
  answer.start(Millis(1), [this] { far.send("AT\r\r\nOK\r\n"); });
  modem.ModemArmAnswer(rings);
  if (modem.State() != ModemState::Armed) throw std::runtime_error("the modem did not arm");
  // Drops what the program wrote while arming, so a later read does not start with it.
  far.readAvailable();
}

void RunFor(EventLoop& loop, Millis span) {
  bool over = false;
  OneShotTimer end(loop, "benchmark span");
  // The timer only sets the flag; runUntil ends when it next finds it set, so span is a minimum.
  end.start(span, [&] { over = true; });
  loop.runUntil([&] { return over; });
}

}  // namespace zonbel::bench
