#pragma once
// What the program publishes and where: availability, the status line, the events, the last
// caller, ringing, a modem problem and the page due under the base topic, the commands it
// takes (opt-in), and the Home Assistant discovery of one device with an entity for each.
#include <string>
#include <vector>

namespace zonbel {

struct MqttMessage {
  std::string topic;
  std::string payload;
  bool retained = false;
};

std::string AvailabilityTopic(const std::string& base);
std::string StatusTopic(const std::string& base);
std::string EventTopic(const std::string& base);
std::string CallerTopic(const std::string& base);
std::string RingingTopic(const std::string& base);
std::string ProblemTopic(const std::string& base);
std::string PageDueTopic(const std::string& base);
std::string CommandTopic(const std::string& base);

// The payloads a button sends to the command topic.
inline constexpr const char* kTestPageCommand = "test-page";
inline constexpr const char* kAbortCommand = "abort";

// The retained discovery messages (homeassistant/<platform>/<node>/<object>/config): a status
// and a last-caller sensor, ringing and problem binary sensors, a page-due timestamp sensor
// and the event entity; with `commands` the two buttons, without them the buttons' configs
// empty, which removes buttons an earlier run announced.
std::vector<MqttMessage> DiscoveryMessages(const std::string& base, const std::string& version,
                                           bool commands);

}  // namespace zonbel
