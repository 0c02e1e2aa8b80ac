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
#include <string_view>

#include "settings/ConfigPath.h"

namespace zonbel {

class SettingsFolder;

struct ProgramIniSettings {
  std::optional<std::string> modemInit;  // ModemInit: sent before the AT that arms ring reporting
  std::optional<std::string> onEvent;    // OnEvent: the program run on every call-log line
  std::optional<std::string> onEventTypes;  // OnEventTypes: the event ids that run it
  std::optional<std::string> mqtt;          // Mqtt: the broker's URL
  std::optional<std::string> mqttCa;        // MqttCa: the authorities that sign the broker's
  std::optional<std::string> mqttCert;      // MqttCert: the program's own certificate
  std::optional<std::string> mqttKey;       // MqttKey: its key
  std::optional<std::string> mqttCommands;  // MqttCommands: "yes" or "no", as written
  std::optional<std::string> history;       // History: the call history's file, or "off"
};

// The folder of ZONBEL.CFG and "zonbel.ini".
std::string ProgramIniPath(const ExePathParts& configFolder);

// The file read once from the settings folder's descriptor and parsed from its bytes. A missing
// or unreadable file gives no settings, and so does one the trust rule refuses (see
// ProgramIniRefusal).
ProgramIniSettings ReadProgramIni(const ExePathParts& configFolder);
ProgramIniSettings ReadProgramIni(const SettingsFolder& configFolder);

// The keys in the [General] section or before any section; other sections are someone else's.
// Spaces around keys and values go, and a value wholly in double quotes loses them; a value
// with a comma stays one text; ';' after a space starts a comment, as does ';' or '#' at the
// start of a line; of a key given twice the last counts. A line is one line: an indented line
// continues nothing, and a line too long to be read whole (more than 198 bytes) is ignored
// whole rather than cut, so that no part of it is taken for a line of its own.
ProgramIniSettings ParseProgramIni(std::string_view bytes);

// The command line wins, a value given there empty included; otherwise the file's.
inline std::string ChosenSetting(const std::optional<std::string>& commandLine,
                                 const std::optional<std::string>& ini) {
  return commandLine.value_or(ini.value_or(std::string()));
}

}  // namespace zonbel
