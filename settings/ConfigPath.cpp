#include "ConfigPath.h"

namespace zonbel {

namespace {
constexpr const char* kConfigFileName = "ZONBEL.CFG";

bool hasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
}  // namespace

ExePathParts SplitExePath(const std::string& exeName) {
  ExePathParts parts;
  std::string rest = exeName;
  if (hasDriveLetter(rest)) {
    parts.drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  auto lastSlash = rest.find_last_of("\\/");
  if (lastSlash != std::string::npos) parts.directory = rest.substr(0, lastSlash + 1);
  return parts;
}

std::string ConfigFilePath(const ExePathParts& exePath) {
  std::string path = exePath.drive + exePath.directory;
  const std::string& dir = exePath.directory;
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) {
    bool posix = dir.find('/') != std::string::npos && dir.find('\\') == std::string::npos;
    path += posix ? '/' : '\\';
  }
  return path + kConfigFileName;
}

}  // namespace zonbel
