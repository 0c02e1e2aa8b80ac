/*
 * Builds the topic names and the Home Assistant discovery messages, all from the base topic.
 * DiscoveryMessages() takes the entities and the buttons, has Configured() add the keys they
 * share, and pairs each JSON text with the topic from ConfigTopic(). The entities' configs get
 * their topics from the same functions the publisher calls, so the two sides cannot drift apart.
 * Nothing is sent or stored here.
 */
#include "notify/MqttTopics.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "notify/EventKinds.h"

namespace zonbel {

namespace {

using Json = nlohmann::ordered_json;

// One device per base topic: "zonbel" for the default, "zonbel_house_zonbel" for another.
std::string NodeId(const std::string& base) {
  if (base == "zonbel") return base;
  // Home Assistant takes only letters, digits, hyphens and underscores in a node id, and a slash
  // would add a level to the config topic. The cast matters because std::isalnum() is undefined
  // for negative values, which the bytes of a non-ASCII base can be.
  std::string node = "zonbel_";
  for (char c : base) node += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return node;
}

// The platform and the object go into the config topic, and the object into the unique id as well.
// Changing either makes Home Assistant see a different entity, with the old retained config left
// at the broker.
struct Entity {
  const char* platform;
  const char* object;
  Json config;  // the keys of its own platform
};

// Works on a copy of the entity's own keys. With base "zonbel" the status sensor gets the unique
// id "zonbel_status"; the availability topic lets Home Assistant show it as unavailable once the
// link's will is published.
Json Configured(const Entity& entity, const std::string& base, const std::string& node,
                const std::string& version) {
  Json config = entity.config;
  config["unique_id"] = node + "_" + entity.object;
  config["availability_topic"] = AvailabilityTopic(base);
  // The same identifier in each config is what groups the entities under one device. Json::array
  // keeps it a list although it holds a single entry.
  config["device"] = Json{{"identifiers", Json::array({node})},
                          {"name", "Zonbel"},
                          {"manufacturer", "Zonbel"},
                          {"model", "Pager watch"},
                          {"sw_version", version}};
  return config;
}

// The nested braces become JSON objects, since each inner list is a pair that starts with a
// string. ordered_json keeps the keys in the order written.
std::vector<Entity> Entities(const std::string& base) {
  return {
      {"sensor",
       "status",
       {{"name", "Status"}, {"state_topic", StatusTopic(base)}, {"icon", "mdi:phone-ring"}}},
      // Home Assistant wants the type under "event_type"; the template takes it from "event".
      {"event",
       "event",
       {{"name", "Event"},
        {"state_topic", EventTopic(base)},
        {"event_types", AllEventIds()},
        {"value_template",
         "{{ {'event_type': value_json.event, 'text': value_json.text, 'rings': "
         "value_json.rings, 'caller': value_json.caller} | to_json }}"}}},
      // A withheld number has no number: its reason stands in for it.
      {"sensor",
       "caller",
       {{"name", "Last caller"},
        {"state_topic", CallerTopic(base)},
        {"value_template", "{{ value_json.name or value_json.number or value_json.withheld }}"},
        {"json_attributes_topic", CallerTopic(base)},
        {"icon", "mdi:card-account-phone"}}},
      {"binary_sensor",
       "ringing",
       {{"name", "Ringing"},
        {"state_topic", RingingTopic(base)},
        {"payload_on", "ON"},
        {"payload_off", "OFF"},
        {"icon", "mdi:phone-ring"}}},
      {"binary_sensor",
       "problem",
       {{"name", "Modem problem"},
        {"state_topic", ProblemTopic(base)},
        {"payload_on", "ON"},
        {"payload_off", "OFF"},
        {"device_class", "problem"}}},
      {"sensor",
       "page_due",
       {{"name", "Page due"}, {"state_topic", PageDueTopic(base)}, {"device_class", "timestamp"}}},
  };
}

// The buttons share one command topic and differ by payload. Presses are not retained, or the
// broker would hand an old one to the program each time it subscribed.
std::vector<Entity> Buttons(const std::string& base) {
  auto button = [&](const char* object, const char* name, const char* payload, const char* icon) {
    return Entity{"button", object,
                  Json{{"name", name},
                       {"command_topic", CommandTopic(base)},
                       {"payload_press", payload},
                       {"qos", 1},
                       {"retain", false},
                       {"icon", icon}}};
  };
  return {button("test_page", "Test page", kTestPageCommand, "mdi:pager"),
          button("abort", "Abort countdown", kAbortCommand, "mdi:phone-cancel")};
}

// For example "homeassistant/sensor/zonbel/status/config".
std::string ConfigTopic(const Entity& entity, const std::string& node) {
  return std::string("homeassistant/") + entity.platform + "/" + node + "/" + entity.object +
         "/config";
}

}  // namespace

// The base carries no slash at its end, so "house/zonbel" gives "house/zonbel/availability". Home
// Assistant's retained configs hold these names, so a changed suffix needs the discovery published
// again.
std::string AvailabilityTopic(const std::string& base) { return base + "/availability"; }
std::string StatusTopic(const std::string& base) { return base + "/status"; }
std::string EventTopic(const std::string& base) { return base + "/event"; }
std::string CallerTopic(const std::string& base) { return base + "/caller"; }
std::string RingingTopic(const std::string& base) { return base + "/ringing"; }
std::string ProblemTopic(const std::string& base) { return base + "/problem"; }
std::string PageDueTopic(const std::string& base) { return base + "/page_due"; }
std::string CommandTopic(const std::string& base) { return base + "/command"; }

std::vector<MqttMessage> DiscoveryMessages(const std::string& base, const std::string& version,
                                           bool commands) {
  const std::string node = NodeId(base);
  std::vector<MqttMessage> messages;
  for (const Entity& entity : Entities(base))
    messages.push_back(
        {ConfigTopic(entity, node), Configured(entity, base, node, version).dump(), true});
  // The buttons are gone through in either case, so that the empty payload lands on the very
  // topics where an earlier run with the same base left their configs.
  for (const Entity& button : Buttons(base))
    messages.push_back({ConfigTopic(button, node),
                        commands ? Configured(button, base, node, version).dump() : "", true});
  return messages;
}

}  // namespace zonbel
