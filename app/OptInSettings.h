#pragma once
// What the user may add, each off unless given: the modem init command (--modem-init,
// ModemInit), the program run on every event (--on-event, OnEvent) and the kinds of event
// that run it (--on-event-types, OnEventTypes), and the MQTT broker (--mqtt, Mqtt).
#include <string>

namespace zonbel {

struct OptInSettings {
  std::string modemInit;
  std::string onEvent;
  std::string onEventTypes = {};
  std::string mqtt = {};  // --mqtt, Mqtt: the broker's URL
};

}  // namespace zonbel
