#pragma once
// What the service manager is told (sd_notify): READY=1 once the first arming has ended,
// STATUS= the status line's text at each change (the event feed paces a running countdown's),
// RELOADING=1 when the settings are to be read again, and WATCHDOG=1 from the event loop at
// half the watchdog's interval, so that a loop that hangs is restarted.
#include <functional>
#include <string>

#include "components/EventLoop.h"

namespace zonbel {

class ServiceNotifier {
 public:
  using Send = std::function<void(const std::string& state)>;

  // `watchdog`: the watchdog's interval, zero for none. Beats start at once.
  ServiceNotifier(EventLoop& loop, Send send, Millis watchdog);
  ~ServiceNotifier();
  ServiceNotifier(const ServiceNotifier&) = delete;
  ServiceNotifier& operator=(const ServiceNotifier&) = delete;

  void ready() { send_("READY=1"); }
  void reloading() { send_("RELOADING=1"); }
  void status(const std::string& text);

 private:
  EventLoop& loop_;
  Send send_;
  EventLoop::TimerId beat_ = 0;
  std::string lastStatus_;
};

// Whether the program was started by a service manager that listens (NOTIFY_SOCKET).
bool ServiceManagerListens();
// sd_notify itself.
void NotifyServiceManager(const std::string& state);
// The watchdog's interval that the service manager set for this process; zero for none.
Millis ServiceWatchdogInterval();

}  // namespace zonbel
