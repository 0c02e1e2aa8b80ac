/*
 * Gives each kind of event its text id and reads the user's list of such ids. EventId is the one
 * place where the ids are spelled: AllEventIds collects them from it, and EventTypeFilter checks
 * the list's names against that collection. A new kind therefore needs its case in EventId and a
 * kEventKindCount that covers it.
 */
#include "notify/EventKinds.h"

#include <algorithm>

namespace zonbel {

// No default: a kind without an id does not build.
const char* EventId(EventKind kind) {
  switch (kind) {
    // clang-format off
    case EventKind::Started:             return "started";
    case EventKind::Ring:                return "ring";
    case EventKind::Caller:              return "caller";
    case EventKind::Ignored:             return "ignored";
    case EventKind::PageNow:             return "page-now";
    case EventKind::Countdown:           return "countdown";
    case EventKind::Aborted:             return "aborted";
    case EventKind::HungUp:              return "hung-up";
    case EventKind::Dialed:              return "dialed";
    case EventKind::Busy:                return "busy";
    case EventKind::NoDialTone:          return "no-dialtone";
    case EventKind::ModemError:          return "modem-error";
    case EventKind::CallEnded:           return "call-ended";
    case EventKind::ModemLost:           return "modem-lost";
    case EventKind::ModemBack:           return "modem-back";
    case EventKind::PageHeld:            return "page-held";
    case EventKind::InitRefused:         return "init-refused";
    case EventKind::InitUnanswered:      return "init-unanswered";
    case EventKind::SettingsRefused:     return "settings-refused";
    case EventKind::LockTakenOver:       return "lock-taken-over";
    case EventKind::Reloaded:            return "reloaded";
    case EventKind::RemoteCommand:       return "remote-command";
    case EventKind::EventProgramTrouble: return "event-program-trouble";
    case EventKind::MqttTrouble:         return "mqtt-trouble";
    case EventKind::HistoryTrouble:      return "history-trouble";
      // clang-format on
  }
  return "";  // no kind lands here: the cases above hold them all
}

// Built on the first call and kept for the run, so the reference stays valid.
const std::vector<std::string>& AllEventIds() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> all;
    all.reserve(kEventKindCount);
    // The cast relies on the kinds being numbered from 0 without gaps up to kEventKindCount - 1; a
    // gap would put an empty id in the list.
    for (int kind = 0; kind < kEventKindCount; ++kind)
      all.emplace_back(EventId(static_cast<EventKind>(kind)));
    return all;
  }();
  return ids;
}

EventTypeFilter::EventTypeFilter(std::string_view list) {
  const std::vector<std::string>& known = AllEventIds();
  std::size_t at = 0;
  while (at < list.size()) {
    // For "ring, busy" the first end is 4, giving "ring"; the blank at 5 gives an empty id,
    // skipped below; "busy" runs from 6 to the list's end at 10, and at = 11 ends the loop.
    std::size_t end = list.find_first_of(", \t", at);
    if (end == std::string_view::npos) end = list.size();
    std::string id(list.substr(at, end - at));
    at = end + 1;
    if (id.empty()) continue;
    // Matching is by case: "Ring" is unknown. Unknown names are stored because passes() needs
    // them: a list of nothing but misspelt ids must not look like an empty one, which lets
    // everything through.
    if (std::find(known.begin(), known.end(), id) == known.end())
      unknown_.push_back(id);
    else
      wanted_.insert(id);
  }
}

}  // namespace zonbel
