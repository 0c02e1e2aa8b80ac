#pragma once
// What the user may add, each off unless given: the modem init command (--modem-init,
// ModemInit) and the program run on every call-log line (--on-event, OnEvent).
#include <string>

namespace zonbel {

struct OptInSettings {
  std::string modemInit;
  std::string onEvent;
};

}  // namespace zonbel
