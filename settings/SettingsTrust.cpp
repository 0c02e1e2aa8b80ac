#include "settings/SettingsTrust.h"

#include <sys/stat.h>

#include "comm/FileTrust.h"
#include "settings/ProgramIni.h"

namespace zonbel {

namespace {

std::string refusal(const std::string& what, const std::string& path) {
  std::string why = WhyDistrusted(path, LinkTarget::Check);
  return why.empty() ? why : what + " " + why;
}

}  // namespace

std::string ConfigFileRefusal(const ExePathParts& folder) {
  return refusal("ZONBEL.CFG refused (read as missing, never written):", ConfigFilePath(folder));
}

std::string ProgramIniRefusal(const ExePathParts& folder) {
  const std::string path = ProgramIniPath(folder);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {};
  return refusal("zonbel.ini refused (ignored):", path);
}

std::vector<SettingsRefusal> SettingsRefusals(const ExePathParts& folder) {
  std::vector<SettingsRefusal> refusals;
  if (std::string line = ConfigFileRefusal(folder); !line.empty())
    refusals.push_back({line, "ZONBEL.CFG Refused, Others Could Change It"});
  if (std::string line = ProgramIniRefusal(folder); !line.empty())
    refusals.push_back({line, "zonbel.ini Refused, Others Could Change It"});
  return refusals;
}

}  // namespace zonbel
