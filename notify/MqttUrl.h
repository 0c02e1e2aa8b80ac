#pragma once
// The broker's address as the user gives it, read as RFC 3986 reads a URL:
//   mqtt[s]://[user[:password]@]host[:port][/base][?client_id=id]
// mqtt:// is plain (port 1883), mqtts:// TLS (port 8883); an IPv6 host stands in brackets
// ("[::1]:1883"). The user and the password are percent-decoded, so a password holding @, /
// or : is written with %40, %2F, %3A. The password is a secret: shown() leaves it out, no
// error repeats any part of the URL, and it may come from the environment
// (ZONBEL_MQTT_PASSWORD) instead, so that it need not stand in a unit's command line.
#include <optional>
#include <string>

namespace zonbel {

inline constexpr int kMqttDefaultPort = 1883;
inline constexpr int kMqttDefaultTlsPort = 8883;
inline constexpr const char* kMqttDefaultBase = "zonbel";

struct MqttUrl {
  bool tls = false;  // mqtts://
  std::string user;  // empty: none
  std::string password;
  std::string host;  // a name or an address; an IPv6 address without its brackets
  int port = kMqttDefaultPort;
  std::string base = kMqttDefaultBase;  // the topics' first part, "zonbel" or "house/zonbel"
  std::string clientId;                 // the query's client_id, else "zonbel-<base>"

  // "mqtts://user@host:8883/base": never the password.
  std::string shown() const;
};

struct MqttUrlParse {
  std::optional<MqttUrl> url;
  std::string error;  // why not, when not; never a part of the URL
};

// `environmentPassword` is used when the URL gives none (null: none there either).
MqttUrlParse ParseMqttUrl(const std::string& text, const char* environmentPassword);

}  // namespace zonbel
