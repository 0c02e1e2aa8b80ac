#include "settings/ProgramIni.h"

#include <ini.h>

#include <cstring>

#include "settings/SettingsFolder.h"

namespace zonbel {

namespace {

constexpr std::size_t kMostBytes = 1 << 20;  // far more than any zonbel.ini holds
// The longest line the parser reads whole: it reads lines in pieces of 199 bytes, the line
// end included, and takes what follows for a line of its own.
constexpr std::size_t kLongestLine = 198;

// Each key and where its value goes.
struct Key {
  const char* name;
  std::optional<std::string> ProgramIniSettings::*value;
};

// clang-format off
constexpr Key kKeys[] = {
    {"ModemInit", &ProgramIniSettings::modemInit},
    {"OnEvent", &ProgramIniSettings::onEvent},
    {"OnEventTypes", &ProgramIniSettings::onEventTypes},
    {"Mqtt", &ProgramIniSettings::mqtt},
    {"MqttCa", &ProgramIniSettings::mqttCa},
    {"MqttCert", &ProgramIniSettings::mqttCert},
    {"MqttKey", &ProgramIniSettings::mqttKey},
    {"MqttCommands", &ProgramIniSettings::mqttCommands},
    {"History", &ProgramIniSettings::history},
};
// clang-format on

std::string unquoted(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    return value.substr(1, value.size() - 2);
  return value;
}

int takeKey(void* user, const char* section, const char* name, const char* value) {
  if (*section != '\0' && std::strcmp(section, "General") != 0) return 1;
  auto* settings = static_cast<ProgramIniSettings*>(user);
  for (const Key& key : kKeys)
    if (std::strcmp(name, key.name) == 0) settings->*key.value = unquoted(value);
  return 1;
}

// The lines as the parser is to read them: each on its own (no leading spaces, which would
// make it continue the line before), none it would cut, none with a zero byte in it (where a
// C string would end). An emptied line keeps its place, so that line numbers stay.
std::string wholeLines(std::string_view bytes) {
  std::string lines;
  lines.reserve(bytes.size() + 1);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(at, end - at);
    std::size_t first = line.find_first_not_of(" \t");
    line = first == std::string_view::npos ? std::string_view() : line.substr(first);
    if (line.size() <= kLongestLine && line.find('\0') == std::string_view::npos)
      lines.append(line);
    lines += '\n';
    at = end + 1;
  }
  return lines;
}

}  // namespace

std::string ProgramIniPath(const ExePathParts& configFolder) {
  return FileInFolder(configFolder, "zonbel.ini");
}

ProgramIniSettings ParseProgramIni(std::string_view bytes) {
  ProgramIniSettings settings;
  // Lines the parser finds no sense in are skipped; the rest hold.
  ::ini_parse_string(wholeLines(bytes).c_str(), takeKey, &settings);
  return settings;
}

ProgramIniSettings ReadProgramIni(const SettingsFolder& configFolder) {
  FolderFileRead file = configFolder.read("zonbel.ini", kMostBytes);
  return file.read ? ParseProgramIni(file.bytes) : ProgramIniSettings{};
}

ProgramIniSettings ReadProgramIni(const ExePathParts& configFolder) {
  return ReadProgramIni(SettingsFolder(configFolder));
}

}  // namespace zonbel
