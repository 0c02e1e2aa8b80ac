#pragma once
// The stable lowercase id of each kind of event, which scripts, MQTT subscribers and
// --on-event-types name: "ring", "dialed", "modem-lost"...
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calllog/EventKind.h"

namespace zonbel {

const char* EventId(EventKind kind);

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
