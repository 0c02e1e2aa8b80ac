#pragma once
// The event as one JSON object, the same for MQTT and the event program:
//   {"event": "dialed", "text": "Dialed Pager", "time": "2026-12-25T14:05:00+01:00",
//    "port": 2, "rings": 2, "caller": {"number": "2220002222", "name": "Modem B"}}
// with "caller": null when the event belongs to no known caller, and a number or name the
// modem did not send null.
#include <string>
#include <string_view>

#include "notify/NotifyEvent.h"

namespace zonbel {

std::string EventJson(const NotifyEvent& event);

// `text` as a JSON string, quotes included; control characters escaped.
std::string JsonString(std::string_view text);

}  // namespace zonbel
