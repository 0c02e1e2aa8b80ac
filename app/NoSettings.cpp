#include "app/NoSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/SettingsTrust.h"

namespace zonbel {

namespace {

// Why the file cannot give the settings: missing, no plain file, or not readable.
std::optional<std::string> Unusable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return errno == ENOENT ? std::string("no ") + path : path + ": " + std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return path + " is no plain file";
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return path + " cannot be read: " + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SettingsFileProblem(const ExePathParts& folder) {
  // A refused file is read as missing: watching on would dial the built-in number.
  std::string refusal = ConfigFileRefusal(folder);
  if (!refusal.empty()) return refusal;
  return Unusable(ConfigFilePath(folder));
}

std::optional<std::string> NoSettingsLine(const ExePathParts& folder, ProgramKind program) {
  std::optional<std::string> why = SettingsFileProblem(folder);
  if (!why) return std::nullopt;
  const std::string name = ProgramName(program);
  const std::string dir = folder.drive + folder.directory;
  return name + ": " + *why + ", so the line is not watched; make the settings with '" + name +
         " --config-dir " + dir + " --set number=PAGER message=999-Time port=N' (or in the " +
         "desktop program, zonbel --config-dir " + dir + ")";
}

}  // namespace zonbel
