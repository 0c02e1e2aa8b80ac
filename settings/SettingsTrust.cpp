/*
 * Turns the folder's judgements into lines for the user, an empty string meaning no refusal.
 * ZONBEL.CFG goes through fileRefusal, which reports a refused folder even when the file is
 * missing; a read-only file goes through read() and is reported only when something stands at its
 * name. SettingsRefusals walks the folder once and puts both questions to that one object.
 */
#include "settings/SettingsTrust.h"

#include "settings/SettingsFolder.h"

namespace zonbel {

namespace {
constexpr std::size_t kNoBytes = 0;  // only the judging is wanted
}  // namespace

std::string ConfigRefusalIn(const SettingsFolder& folder) {
  std::string why = folder.fileRefusal("ZONBEL.CFG");
  return why.empty() ? why : "ZONBEL.CFG refused (read as missing, never written): " + why;
}

std::string ConfigFileRefusal(const ExePathParts& folder) {
  return ConfigRefusalIn(SettingsFolder(folder));
}

std::string ReadOnlyFileRefusal(const SettingsFolder& folder, const std::string& name) {
  // The limit of 0 still opens and judges the file.
  FolderFileRead file = folder.read(name, kNoBytes);
  if (!file.there || file.refusal.empty()) return {};
  return name + " refused (ignored): " + file.refusal;
}

std::string ProgramIniRefusal(const ExePathParts& folder) {
  return ReadOnlyFileRefusal(SettingsFolder(folder), "zonbel.ini");
}

std::vector<SettingsRefusal> SettingsRefusals(const ExePathParts& where) {
  const SettingsFolder folder(where);
  std::vector<SettingsRefusal> refusals;
  if (std::string line = ConfigRefusalIn(folder); !line.empty())
    refusals.push_back({line, "ZONBEL.CFG Refused, Others Could Change It"});
  if (std::string line = ReadOnlyFileRefusal(folder, "zonbel.ini"); !line.empty())
    refusals.push_back({line, "zonbel.ini Refused, Others Could Change It"});
  return refusals;
}

}  // namespace zonbel
