#pragma once
// One event as it leaves the program: to the event program, to MQTT.
#include <string>

#include "comm/CallerId.h"

namespace zonbel {

struct NotifyEvent {
  std::string text = {};     // "Dialed Pager", "Caller 2220002222 Modem B", "2 Ring(s) Detected"
  std::string logLine = {};  // the whole call-log line (for a ring: as its line would be)
  std::string caller = {};  // "2220002222 Modem B"; empty when the event belongs to no known caller
  std::string id = {};      // "dialed" (see EventKinds.h)
  std::string callerNumber = {};  // as the modem reported them; empty when not sent
  std::string callerName = {};
  int rings = 0;          // rings of the call now being handled, so far
  std::string time = {};  // ISO 8601 with the zone: "2026-12-25T14:05:00+01:00"
  int port = 0;           // the COM port number of the settings
  Withheld withheld = Withheld::No;  // the number the network withheld, and why

  bool callerKnown() const { return !callerNumber.empty() || !callerName.empty(); }
};

}  // namespace zonbel
