#include "notify/MqttTopics.h"

#include <cctype>

#include "notify/EventJson.h"
#include "notify/EventKinds.h"

namespace zonbel {

namespace {

// One device per base topic: "zonbel" for the default, "zonbel_house_zonbel" for another.
std::string NodeId(const std::string& base) {
  if (base == "zonbel") return base;
  std::string node = "zonbel_";
  for (char c : base) node += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return node;
}

std::string Device(const std::string& node, const std::string& version) {
  return "{\"identifiers\": [" + JsonString(node) +
         "], \"name\": \"Zonbel\", \"manufacturer\": \"Zonbel\", \"model\": \"Pager watch\", "
         "\"sw_version\": " +
         JsonString(version) + "}";
}

std::string EventTypes() {
  std::string list;
  for (const std::string& id : AllEventIds()) list += (list.empty() ? "" : ", ") + JsonString(id);
  return "[" + list + "]";
}

}  // namespace

std::string AvailabilityTopic(const std::string& base) { return base + "/availability"; }
std::string StatusTopic(const std::string& base) { return base + "/status"; }
std::string EventTopic(const std::string& base) { return base + "/event"; }

std::vector<MqttMessage> DiscoveryMessages(const std::string& base, const std::string& version) {
  const std::string node = NodeId(base);
  const std::string common = "\"availability_topic\": " + JsonString(AvailabilityTopic(base)) +
                             ", \"device\": " + Device(node, version);
  std::string sensor = "{\"name\": \"Status\", \"unique_id\": " + JsonString(node + "_status") +
                       ", \"state_topic\": " + JsonString(StatusTopic(base)) +
                       ", \"icon\": \"mdi:phone-ring\", " + common + "}";
  // Home Assistant wants the type under "event_type"; the template takes it from "event".
  std::string event =
      "{\"name\": \"Event\", \"unique_id\": " + JsonString(node + "_event") +
      ", \"state_topic\": " + JsonString(EventTopic(base)) + ", \"event_types\": " + EventTypes() +
      ", \"value_template\": \"{{ {'event_type': value_json.event, 'text': value_json.text, "
      "'rings': value_json.rings, 'caller': value_json.caller} | to_json }}\", " +
      common + "}";
  return {{"homeassistant/sensor/" + node + "/status/config", sensor, true},
          {"homeassistant/event/" + node + "/event/config", event, true}};
}

}  // namespace zonbel
