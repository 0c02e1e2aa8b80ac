#pragma once
// What the user may add, each off unless given: the modem init command (--modem-init,
// ModemInit), the program run on every event (--on-event, OnEvent) and the kinds of event
// that run it (--on-event-types, OnEventTypes), the MQTT broker (--mqtt, Mqtt) with its TLS
// files and commands, and the call history (--history, History).
#include <optional>
#include <string>

namespace zonbel {

struct OptInSettings {
  std::string modemInit;
  std::string onEvent;
  std::string onEventTypes = {};
  std::string mqtt = {};  // --mqtt, Mqtt: the broker's URL
  std::string mqttCa = {};    // --mqtt-ca, MqttCa: a CA file of one's own; empty: the system's
  std::string mqttCert = {};  // --mqtt-cert, MqttCert: a client certificate; empty: none
  std::string mqttKey = {};   // --mqtt-key, MqttKey: the certificate's key
  bool mqttCommands = false;  // --mqtt-commands, MqttCommands=yes: test page and abort by MQTT
  // --history, History: a file, "off" or empty for none; not given, the program's default
  // (see HistoryPath).
  std::optional<std::string> history = {};
};

}  // namespace zonbel
