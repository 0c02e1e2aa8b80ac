#pragma once
// The event as one JSON object, the same for MQTT and the event program:
//   {"event":"dialed","text":"Dialed Pager","time":"2026-12-25T14:05:00+01:00","port":2,
//    "rings":2,"caller":{"number":"2220002222","name":"Modem B","withheld":null}}
// with "caller": null when the event belongs to no known caller, a number or name the modem
// did not send null, and a number the network withheld null with "withheld" saying why
// ("private", "out-of-area"). Texts leave as UTF-8 (the program's own are code page 1252).
#include <string>

#include "comm/CallerId.h"
#include "notify/NotifyEvent.h"

namespace zonbel {

std::string EventJson(const NotifyEvent& event);

// The last caller as MQTT's caller topic holds it:
//   {"number":"2220002222","name":"Modem B","time":"2026-12-25T14:05:00+01:00","withheld":null}
// `name` is the name to show (the callers list's or the modem's), code page 1252, empty: none.
std::string CallerJson(const CallerId& caller, const std::string& name, const std::string& isoTime);

}  // namespace zonbel
