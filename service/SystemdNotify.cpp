/*
 * Builds the newline-separated NAME=value messages of systemd's notify protocol and reads the
 * environment variables that go with it. The notifier knows no socket: each message goes out
 * through the send function it was given, while the free functions supply the socket's address,
 * the watchdog interval and a clock. A repeating loop timer carries the watchdog beats from
 * construction to destruction.
 */
#include "service/SystemdNotify.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "service/JournalOutput.h"

namespace zonbel {

namespace {

// A whole decimal number in the environment variable `name`; nothing when unset or not one.
std::optional<std::uint64_t> NumberIn(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  std::string_view text(value);
  std::uint64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The end check turns away trailing text: "30s" stops after 30 and counts as unset, as does a
  // number too large for 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

ServiceNotifier::ServiceNotifier(EventLoop& loop, Send send, Millis watchdog, MonotonicClock clock)
    : loop_(loop), send_(std::move(send)), clock_(std::move(clock)) {
  if (watchdog <= Millis(0)) return;
  // An interval of 1 ms would halve to zero, so the beat is never set below 1 ms.
  Millis half = watchdog / 2 > Millis(0) ? watchdog / 2 : Millis(1);
  beat_ = loop_.startTimer(
      half, true, [this] { send_("WATCHDOG=1"); }, "watchdog beat");
}

ServiceNotifier::~ServiceNotifier() {
  // The timer's callback holds `this`, so it must stop before the object goes.
  if (beat_ != 0) loop_.stopTimer(beat_);
}

void ServiceNotifier::reloading() {
  std::string message = "RELOADING=1";
  if (clock_) message += "\nMONOTONIC_USEC=" + std::to_string(clock_());
  send_(message);
}

void ServiceNotifier::status(const std::string& text) {
  if (text == lastStatus_) return;
  lastStatus_ = text;
  // One line: a line break in it would start a message of its own.
  send_("STATUS=" + PrintableLine(text));
}

std::string ServiceManagerSocket() {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  return socket ? socket : "";
}

Millis ServiceWatchdogInterval() {
  std::optional<std::uint64_t> pid = NumberIn("WATCHDOG_PID");
  if (pid && *pid != static_cast<std::uint64_t>(::getpid())) return Millis(0);
  std::optional<std::uint64_t> usec = NumberIn("WATCHDOG_USEC");
  if (!usec) return Millis(0);
  // Rounded down to whole milliseconds: 1500 gives 1, and anything under 1000 gives zero, which
  // means no watchdog.
  return Millis(static_cast<Millis::rep>(*usec / 1000));
}

std::uint64_t MonotonicMicroseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

}  // namespace zonbel
