#pragma once
// What the service manager is told: READY=1 once the first arming has ended and once each
// reload has read the settings, STATUS= the status line's text at each change (the event feed
// paces a running countdown's), RELOADING=1 with the monotonic clock's time when the
// settings are to be read again (as Type=notify-reload wants it), and WATCHDOG=1 from the
// event loop at half the watchdog's interval, so that a loop that hangs is restarted.
#include <cstdint>
#include <functional>
#include <string>

#include "components/EventLoop.h"

namespace zonbel {

class ServiceNotifier {
 public:
  using Send = std::function<void(const std::string& state)>;
  // The monotonic clock in microseconds (CLOCK_MONOTONIC), for RELOADING=1.
  using MonotonicClock = std::function<std::uint64_t()>;

  // `watchdog`: the watchdog's interval, zero for none. Beats start at once.
  ServiceNotifier(EventLoop& loop, Send send, Millis watchdog, MonotonicClock clock = {});
  ~ServiceNotifier();
  ServiceNotifier(const ServiceNotifier&) = delete;
  ServiceNotifier& operator=(const ServiceNotifier&) = delete;

  void ready() { send_("READY=1"); }
  void reloading();
  void status(const std::string& text);

 private:
  EventLoop& loop_;
  Send send_;
  MonotonicClock clock_;
  EventLoop::TimerId beat_ = 0;
  std::string lastStatus_;
};

// The address of the service manager's notify socket (NOTIFY_SOCKET); empty when none listens.
std::string ServiceManagerSocket();
// The watchdog's interval that the service manager set for this process (WATCHDOG_USEC, for
// the process WATCHDOG_PID names when it names one); zero for none.
Millis ServiceWatchdogInterval();
// CLOCK_MONOTONIC in microseconds, as the service manager reads RELOADING's time.
std::uint64_t MonotonicMicroseconds();

}  // namespace zonbel
