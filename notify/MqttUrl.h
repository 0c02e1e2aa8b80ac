#pragma once
// The broker's address as the user gives it: mqtt://[user[:password]@]host[:port][/base].
// The password is a secret: shown() leaves it out, and it may come from the environment
// (ZONBEL_MQTT_PASSWORD) instead, so that it need not stand in a unit's command line.
#include <optional>
#include <string>

namespace zonbel {

inline constexpr int kMqttDefaultPort = 1883;
inline constexpr const char* kMqttDefaultBase = "zonbel";

struct MqttUrl {
  std::string user;  // empty: none
  std::string password;
  std::string host;
  int port = kMqttDefaultPort;
  std::string base = kMqttDefaultBase;  // the topics' first part, "zonbel" or "house/zonbel"

  // "mqtt://user@host:1883/base": never the password.
  std::string shown() const;
};

struct MqttUrlParse {
  std::optional<MqttUrl> url;
  std::string error;  // why not, when not; never holds the password
};

// `environmentPassword` is used when the URL gives none (null: none there either).
MqttUrlParse ParseMqttUrl(const std::string& text, const char* environmentPassword);

}  // namespace zonbel
