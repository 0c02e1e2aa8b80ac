#include "notify/EventJson.h"

#include <cstdio>

namespace zonbel {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {
std::string StringOrNull(std::string_view text) { return text.empty() ? "null" : JsonString(text); }
}  // namespace

std::string EventJson(const NotifyEvent& event) {
  std::string caller = "null";
  if (event.callerKnown())
    caller = "{\"number\": " + StringOrNull(event.callerNumber) +
             ", \"name\": " + StringOrNull(event.callerName) + "}";
  return "{\"event\": " + JsonString(event.id) + ", \"text\": " + JsonString(event.text) +
         ", \"time\": " + JsonString(event.time) + ", \"port\": " + std::to_string(event.port) +
         ", \"rings\": " + std::to_string(event.rings) + ", \"caller\": " + caller + "}";
}

}  // namespace zonbel
