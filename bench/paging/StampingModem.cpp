/*
 * A thread started by the constructor reads the master side of a pseudo-terminal, cuts the bytes
 * into lines at carriage returns and queues each with the time of the read that ended it. next()
 * takes them off the queue on the caller's thread. mutex_ guards lines_ and stopping_, which both
 * threads touch; partial_ belongs to the serving thread alone.
 */
#include "bench/paging/StampingModem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>

namespace zonbel::bench {

Micros MonotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::seconds(now.tv_sec) +
         std::chrono::duration_cast<Micros>(std::chrono::nanoseconds(now.tv_nsec));
}

StampingModem::StampingModem(const std::filesystem::path& link) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
  termios raw{};
  ::tcgetattr(master_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(master_, TCSANOW, &raw);
  // The bench holds the device open too, so the master never reads as hung up meanwhile.
  slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
  std::filesystem::create_symlink(::ptsname(master_), link);
  thread_ = std::thread([this] { serve(); });
}

StampingModem::~StampingModem() {
  {
    // The lock is released before the join because serve() needs it to see the flag, which it does
    // within about 50 ms, its poll limit. The descriptors close last, so serve() never polls a
    // closed one.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (thread_.joinable()) thread_.join();
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

Micros StampingModem::reply(const std::string& code) {
  const std::string framed = "\r\n" + code + "\r\n";
  [[maybe_unused]] ssize_t sent = ::write(master_, framed.data(), framed.size());
  return MonotonicNow();
}

void StampingModem::serve() {
  char buffer[256];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    pollfd readable{master_, POLLIN, 0};
    if (::poll(&readable, 1, 50) <= 0) continue;
    ssize_t got = ::read(master_, buffer, sizeof buffer);
    // Lines completed by one read share this stamp.
    const Micros at = MonotonicNow();
    if (got <= 0) continue;  // the program has not opened its end yet, or closed it
    for (ssize_t i = 0; i < got; ++i) {
      // An unfinished line waits in partial_ for a later read: "A", then "T\r", gives "AT". A lone
      // return gives an empty line.
      if (buffer[i] != '\r') {
        partial_ += buffer[i];
        continue;
      }
      std::string line = std::move(partial_);
      partial_.clear();
      if (line == "AT") reply("OK");
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(SentLine{line, at});
      arrived_.notify_all();
    }
  }
}

bool StampingModem::next(bool (*wanted)(const std::string&), SentLine& line,
                    std::chrono::seconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    while (!lines_.empty()) {
      SentLine first = lines_.front();
      lines_.pop_front();
      // Unwanted lines are dropped for good, so callers must ask in the order of sending.
      if (wanted(first.text)) {
        line = first;
        return true;
      }
    }
    // The fixed deadline keeps unwanted lines from prolonging the wait; a line queued just as time
    // runs out is still examined.
    if (arrived_.wait_until(lock, deadline) == std::cv_status::timeout && lines_.empty())
      return false;
  }
}

}  // namespace zonbel::bench
