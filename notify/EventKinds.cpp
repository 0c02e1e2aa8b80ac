#include "notify/EventKinds.h"

#include <algorithm>

namespace zonbel {

namespace {

struct KindText {
  const char* id;
  const char* text;  // the whole message, or its start when `prefix`
  bool prefix;
};

// Each call-log text the program writes, with its kind.
constexpr KindText kKinds[] = {
    {"started", "Zonbel Initiated", false},
    {"caller", "Caller ", true},
    {"countdown", "Countdown Initiated", false},
    {"aborted", "Countdown Aborted", false},
    {"hung-up", "User Hung-Up Before Trigger", false},
    {"dialed", "Dialed Pager", false},
    {"busy", "Busy, Reseting Timer", false},
    {"no-dialtone", "No Dial Tone, Reseting Timer", false},
    {"modem-error", "Modem Error, Reseting Timer", false},
    {"call-ended", "Pager Call Ended: ", true},
    {"modem-lost", "Modem Lost On ", true},
    {"modem-back", "Modem Back On ", true},
    {"page-held", "Page Held Until Modem Returns", false},
    {"init-refused", "Modem Init Refused", false},
    {"init-unanswered", "Modem Init Unanswered", false},
    {"event-program-trouble", "Event Program ", true},
    {"mqtt-trouble", "MQTT ", true},
    {"reloaded", "Settings Read Again", false},
};

bool Matches(const KindText& kind, std::string_view message) {
  return kind.prefix ? message.starts_with(kind.text) : message == kind.text;
}

}  // namespace

std::string EventIdOf(std::string_view message) {
  for (const KindText& kind : kKinds)
    if (Matches(kind, message)) return kind.id;
  return kOtherEventId;
}

const std::vector<std::string>& AllEventIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> all{"started", kRingEventId};
    for (const KindText& kind : kKinds)
      if (std::find(all.begin(), all.end(), kind.id) == all.end()) all.emplace_back(kind.id);
    all.emplace_back(kOtherEventId);
    return all;
  }();
  return ids;
}

EventTypeFilter::EventTypeFilter(std::string_view list) {
  const std::vector<std::string>& known = AllEventIds();
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find_first_of(", \t", at);
    if (end == std::string_view::npos) end = list.size();
    std::string id(list.substr(at, end - at));
    at = end + 1;
    if (id.empty()) continue;
    if (std::find(known.begin(), known.end(), id) == known.end())
      unknown_.push_back(id);
    else
      wanted_.insert(id);
  }
}

}  // namespace zonbel
