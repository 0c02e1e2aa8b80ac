#pragma once
// What the program publishes and where: availability, the status line and the events under
// the base topic, and the Home Assistant discovery of one device with a status sensor and an
// event entity whose event types are the event ids.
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

// The retained discovery messages (homeassistant/sensor/... and homeassistant/event/...).
std::vector<MqttMessage> DiscoveryMessages(const std::string& base, const std::string& version);

}  // namespace zonbel
