#pragma once
// zonbel.ini, beside ZONBEL.CFG: the settings that have no place in the 112 bytes, for a
// program started from its menu entry or at login, where no command line is given. Read
// only; the program never writes it, and ZONBEL.CFG is not touched by it.
//
//   ModemInit=AT+VCID=1
//   OnEvent=/usr/share/doc/zonbel/examples/zonbel-notify-desktop
//   OnEventTypes=caller,dialed
//   Mqtt=mqtt://homeassistant.local/zonbel
#include <optional>
#include <string>

#include "settings/ConfigPath.h"

namespace zonbel {

struct ProgramIniSettings {
  std::optional<std::string> modemInit;  // ModemInit: sent before the AT that arms ring reporting
  std::optional<std::string> onEvent;    // OnEvent: the program run on every call-log line
  std::optional<std::string> onEventTypes;  // OnEventTypes: the event ids that run it
  std::optional<std::string> mqtt;          // Mqtt: the broker's URL
  std::optional<std::string> mqttCa = {};   // MqttCa: a CA file of one's own for mqtts://
  std::optional<std::string> mqttCert = {};      // MqttCert: a client certificate
  std::optional<std::string> mqttKey = {};       // MqttKey: its key
  std::optional<std::string> mqttCommands = {};  // MqttCommands: "yes" or "no", as written
  std::optional<std::string> history = {};       // History: the call history's file, or "off"
};

// The folder of ZONBEL.CFG and "zonbel.ini".
std::string ProgramIniPath(const ExePathParts& configFolder);

// QSettings' INI format; keys in the [General] section or before any section. A missing or
// unreadable file gives no settings, and so does one the trust rule refuses (see
// ProgramIniRefusal). A value with a comma stays one text.
ProgramIniSettings ReadProgramIni(const ExePathParts& configFolder);

// The command line wins, a value given there empty included; otherwise the file's.
inline std::string ChosenSetting(const std::optional<std::string>& commandLine,
                                 const std::optional<std::string>& ini) {
  return commandLine.value_or(ini.value_or(std::string()));
}

}  // namespace zonbel
