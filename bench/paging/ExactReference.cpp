/*
 * Keeps one queue of steps sorted by absolute due time and drives it from a single poll loop in a
 * forked child. Replies read from the line queue steps, the timerfd is set to the earliest of
 * them, and running a step may queue the next. A ring thus leads through the countdown to a dial,
 * a return and a fresh "AT", while a busy reply replaces the pending return with a shorter one and
 * a new dial.
 */
#include "bench/paging/ExactReference.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace zonbel::bench {

namespace {

using Nanos = std::int64_t;
constexpr Nanos kMs = 1000000;

Nanos now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return Nanos{t.tv_sec} * 1000000000 + t.tv_nsec;
}

class Responder {
 public:
  Responder(int line, Nanos countdown) : line_(line), countdown_(countdown) {
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, 0);
  }

  [[noreturn]] void run() {
    send("AT\r");
    for (;;) {
      armTimer();
      pollfd fds[2] = {{line_, POLLIN, 0}, {timer_, POLLIN, 0}};
      ::poll(fds, 2, -1);
      // Due steps go first: a time-out return due now clears dialing_ before a BUSY waiting on the
      // line is read.
      if (fds[1].revents & POLLIN) runDue();
      if (fds[0].revents & POLLIN) readLine();
    }
  }

 private:
  enum class Step { Dial, TimeOutReturn, CancelReturn, ReArm };

  void send(const std::string& bytes) { [[maybe_unused]] auto n = ::write(line_, bytes.data(), bytes.size()); }
  void at(Nanos due, Step step) { due_.emplace(due, step); }

  void armTimer() {
    // With nothing queued the setting stays zero, which disarms the timer.
    itimerspec setting{};
    if (!due_.empty()) {
      Nanos first = due_.begin()->first;
      setting.it_value = timespec{static_cast<time_t>(first / 1000000000), static_cast<long>(first % 1000000000)};
    }
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &setting, nullptr);
  }

  void runDue() {
    std::uint64_t expired = 0;
    [[maybe_unused]] auto n = ::read(timer_, &expired, sizeof expired);
    while (!due_.empty() && due_.begin()->first <= now()) {
      const Step step = due_.begin()->second;
      // Taken out before act(), which adds entries of its own.
      due_.erase(due_.begin());
      act(step);
    }
  }

  void act(Step step) {
    const Nanos t = now();
    switch (step) {
      case Step::Dial:
        send("ATDT5551234,,,,1234#\r");
        dialing_ = true;
        // The return goes out 29.92 s after the dial and "AT" 1.11 s after that.
        at(t + 29920 * kMs, Step::TimeOutReturn);
        break;
      case Step::TimeOutReturn:
        send("\r");
        dialing_ = false;
        at(t + 1110 * kMs, Step::ReArm);
        break;
      case Step::CancelReturn: send("\r"); break;
      case Step::ReArm: send("AT\r"); break;
    }
  }

  void readLine() {
    char buffer[256];
    ssize_t got = ::read(line_, buffer, sizeof buffer);
    const Nanos t = now();
    if (got <= 0) std::_Exit(0);
    heard_.append(buffer, static_cast<std::size_t>(got));
    // A reply split over two reads waits in heard_ for its line end; "\r\nRING\r\n" yields an
    // empty reply, then "RING".
    for (std::size_t end; (end = heard_.find("\r\n")) != std::string::npos; heard_.erase(0, end + 2))
      replyArrived(heard_.substr(0, end), t);
  }

  void replyArrived(const std::string& reply, Nanos t) {
    // Further rings during a countdown or a call neither postpone the dial nor add a second one.
    if (reply == "RING" && !dialing_ && !counting(t)) {
      at(t + countdown_, Step::Dial);
    } else if (reply == "BUSY" && dialing_) {
      // Left in the queue, the old return would still go out and clear dialing_.
      for (auto it = due_.begin(); it != due_.end();)
        it = it->second == Step::TimeOutReturn ? due_.erase(it) : std::next(it);
      dialing_ = false;
      at(t + 220 * kMs, Step::CancelReturn);
      at(t + 330 * kMs + countdown_, Step::Dial);
    }
  }

  bool counting(Nanos) const {
    for (const auto& [due, step] : due_)
      if (step == Step::Dial) return true;
    return false;
  }

  int line_;
  int timer_;
  Nanos countdown_;
  bool dialing_ = false;
  std::string heard_;
  std::multimap<Nanos, Step> due_;
};

}  // namespace

pid_t StartExactReference(const std::string& device, int minutes) {
  pid_t child = ::fork();
  if (child != 0) return child;
  int line = ::open(device.c_str(), O_RDWR | O_NOCTTY);
  if (line < 0) std::_Exit(1);
  termios raw{};
  ::tcgetattr(line, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(line, TCSANOW, &raw);
  // One minute gives a countdown of 62 s, so a redial comes 62.33 s after BUSY.
  Responder(line, (Nanos{minutes} * 60 + 2) * 1000 * kMs).run();
}

}  // namespace zonbel::bench
