/*
 * Merges the command line with zonbel.ini into one OptInSettings. The overload that takes a folder
 * reads the ini file and hands over to the other, where the MQTT commands alone need a yes or no
 * worked out and can produce a warning.
 */
#include "cli/OptInOptions.h"

#include <cstdio>
#include <optional>

#include "components/TextHelpers.h"

namespace zonbel {

namespace {

// No value marks a word that is neither, so the caller can warn: "YES" gives true, "0" false and
// "on" nothing.
std::optional<bool> YesOrNo(const std::string& text) {
  const std::string word = AsciiLower(text);
  if (word == "yes" || word == "true" || word == "1") return true;
  if (word == "no" || word == "false" || word == "0") return false;
  return std::nullopt;
}

void Warn(const OptInWarnings& warnings, const std::string& line) {
  // An empty std::function must not be called, as that throws, so standard error takes its place.
  if (warnings)
    warnings(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The flag turns the commands on; without it, the file's yes or no decides, and anything else
// leaves them off (paging on anyone's say is nothing to turn on by a slip).
bool MqttCommands(const ProgramOptions& commandLine, const ProgramIniSettings& ini,
                  const OptInWarnings& warnings) {
  if (commandLine.mqttCommands) return true;
  if (!ini.mqttCommands) return false;
  if (std::optional<bool> on = YesOrNo(*ini.mqttCommands)) return *on;
  Warn(warnings, "zonbel.ini: MqttCommands=" + *ini.mqttCommands +
                     " is neither yes nor no; the MQTT commands stay off");
  return false;
}

}  // namespace

OptInSettings ResolveOptIns(const ProgramOptions& commandLine, const ProgramIniSettings& ini,
                            const OptInWarnings& warnings) {
  // Matched by position, so the order here must follow the members of OptInSettings.
  OptInSettings chosen{ChosenSetting(commandLine.modemInit, ini.modemInit),
                       ChosenSetting(commandLine.onEvent, ini.onEvent),
                       ChosenSetting(commandLine.onEventTypes, ini.onEventTypes),
                       ChosenSetting(commandLine.mqtt, ini.mqtt)};
  chosen.mqttCa = ChosenSetting(commandLine.mqttCa, ini.mqttCa);
  chosen.mqttCert = ChosenSetting(commandLine.mqttCert, ini.mqttCert);
  chosen.mqttKey = ChosenSetting(commandLine.mqttKey, ini.mqttKey);
  chosen.mqttCommands = MqttCommands(commandLine, ini, warnings);
  // Presence decides, not content, so an empty value from the command line still beats the file's.
  chosen.history = commandLine.history ? commandLine.history : ini.history;
  return chosen;
}

OptInSettings ResolveOptIns(const ProgramOptions& commandLine, const ExePathParts& configFolder,
                            const OptInWarnings& warnings) {
  return ResolveOptIns(commandLine, ReadProgramIni(configFolder), warnings);
}

}  // namespace zonbel
