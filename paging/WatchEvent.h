#pragma once
// One thing that happened, as the watch (or the window around it) reports it: its kind, the
// call-log message, and the call it belongs to, with its caller and rings so far.
#include <string>

#include "calllog/EventKind.h"
#include "comm/CallerId.h"

namespace zonbel {

struct WatchEvent {
  EventKind kind = EventKind::Started;
  std::string text = {};  // the log message; a ring's "2 Ring(s) Detected" has no log line
  // Who calls, as the log shows them: a name the callers list gives stands in the modem's
  // place. Empty when the event belongs to no known caller.
  CallerId caller = {};
  int rings = 0;  // rings of the call now being handled, so far
};

}  // namespace zonbel
