/*
 * Writes an event or a caller as JSON on a single line, its keys in the order they are listed
 * here, since ordered_json keeps insertion order. EventJson and CallerJson share the small
 * helpers, so a missing text or a withheld number looks the same in both.
 */
#include "notify/EventJson.h"

#include <nlohmann/json.hpp>

#include "components/CodePage1252.h"

namespace zonbel {

namespace {

using Json = nlohmann::ordered_json;

Json TextOrNull(const std::string& bytes) {
  return bytes.empty() ? Json(nullptr) : Json(Utf8From1252(bytes));
}

Json WithheldJson(Withheld withheld) {
  switch (withheld) {
    case Withheld::Private:
      return "private";
    case Withheld::OutOfArea:
      return "out-of-area";
    case Withheld::No:
      break;
  }
  // Json null, so that a reader can test "withheld" for a reason without knowing a word for none.
  return nullptr;
}

// A withheld number is told by its reason, never by the modem's "Private" standing in for it.
Json NumberJson(const std::string& number, Withheld withheld) {
  return withheld == Withheld::No ? TextOrNull(number) : Json(nullptr);
}

std::string Dumped(const Json& json) {
  // Bytes that are not valid UTF-8 come out as U+FFFD; with the library's default handler dump()
  // would throw instead.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string EventJson(const NotifyEvent& event) {
  // Stays null for an unknown caller, so the "caller" key is present either way.
  Json caller = nullptr;
  if (event.callerKnown())
    caller = Json{{"number", NumberJson(event.callerNumber, event.withheld)},
                  {"name", TextOrNull(event.callerName)},
                  {"withheld", WithheldJson(event.withheld)}};
  return Dumped(Json{{"event", event.id},
                     {"text", Utf8From1252(event.text)},
                     {"time", event.time},
                     {"port", event.port},
                     {"rings", event.rings},
                     {"caller", caller}});
}

std::string CallerJson(const CallerId& caller, const std::string& name,
                       const std::string& isoTime) {
  return Dumped(Json{{"number", NumberJson(caller.number, caller.withheld)},
                     {"name", TextOrNull(name)},
                     {"time", isoTime},
                     {"withheld", WithheldJson(caller.withheld)}});
}

}  // namespace zonbel
