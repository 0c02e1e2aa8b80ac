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

std::vector<std::string> SettingsRefusals(const ExePathParts& folder) {
  std::vector<std::string> lines;
  for (std::string line : {ConfigFileRefusal(folder), ProgramIniRefusal(folder)})
    if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace zonbel
