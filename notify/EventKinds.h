#pragma once
// The kinds of event the program tells of, each with a stable lowercase id that scripts,
// MQTT subscribers and --on-event-types name: "ring", "dialed", "modem-lost"... Every
// call-log text the program writes belongs to exactly one kind; a ring has no log line of
// its own and is an event all the same.
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zonbel {

inline constexpr const char* kRingEventId = "ring";
// A log text of no known kind (none is written today; a new text without an id lands here).
inline constexpr const char* kOtherEventId = "other";

// The id of the event that `message` (a call-log message, without its time text) tells of.
std::string EventIdOf(std::string_view message);

// Every id, in the order the README lists them.
const std::vector<std::string>& AllEventIds();

// The ids that start the event program (--on-event-types, OnEventTypes=): a list split at
// commas or blanks. An empty list lets every event through.
class EventTypeFilter {
 public:
  explicit EventTypeFilter(std::string_view list = {});
  // A list naming anything, known or not, lets through only what it names.
  bool passes(const std::string& id) const {
    return (wanted_.empty() && unknown_.empty()) || wanted_.count(id) > 0;
  }
  // Names in the list that are no event id; they let nothing through.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  std::set<std::string> wanted_;
  std::vector<std::string> unknown_;
};

}  // namespace zonbel
