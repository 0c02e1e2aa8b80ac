/*
 * Sends state strings through the given sink, the watchdog beat from a repeating loop timer that
 * the destructor stops because its callback holds this object.
 */
#include "app/SystemdNotify.h"

#include <systemd/sd-daemon.h>

#include <cstdlib>

namespace zonbel {

ServiceNotifier::ServiceNotifier(EventLoop& loop, Send send, Millis watchdog)
    : loop_(loop), send_(std::move(send)) {
  if (watchdog <= Millis(0)) return;
  // An interval of 1 ms halves to zero, so the beat is never set below 1 ms.
  Millis half = watchdog / 2 > Millis(0) ? watchdog / 2 : Millis(1);
  beat_ = loop_.startTimer(
      half, true, [this] { send_("WATCHDOG=1"); }, "watchdog beat");
}

ServiceNotifier::~ServiceNotifier() {
  if (beat_ != 0) loop_.stopTimer(beat_);
}

void ServiceNotifier::status(const std::string& text) {
  if (text == lastStatus_) return;
  lastStatus_ = text;
  send_("STATUS=" + text);
}

bool ServiceManagerListens() {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  return socket && *socket;
}

void NotifyServiceManager(const std::string& state) { sd_notify(0, state.c_str()); }

Millis ServiceWatchdogInterval() {
  std::uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) <= 0) return Millis(0);
  // Microseconds become whole milliseconds: 30000000 gives 30000, and under 1000 gives zero, which
  // means no beat.
  return Millis(static_cast<Millis::rep>(usec / 1000));
}

}  // namespace zonbel
