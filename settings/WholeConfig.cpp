#include "settings/WholeConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "comm/FileTrust.h"
#include "settings/ConfigCodec.h"
#include "settings/SettingsTrust.h"

namespace zonbel {

namespace {

constexpr std::int32_t kLowestPort = 1, kHighestPort = 9;  // what the one-digit field takes

// Why the file at `path` cannot give the settings: missing, no plain file, or not readable.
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

// The file's first bytes, one more than a whole file holds so that a longer one is seen too;
// or why none could be read from what was opened.
struct FileBytes {
  std::uint8_t data[kConfigFileSize + 1] = {};
  std::size_t size = 0;
  std::string problem;
};

FileBytes ReadOpened(int fd, const std::string& path) {
  FileBytes bytes;
  struct stat status {};
  // What was opened is judged, not the path looked at a moment before.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    bytes.problem = path + " is no plain file";
    return bytes;
  }
  if (std::string why = DistrustReason(FactsOf(status), ::geteuid()); !why.empty()) {
    bytes.problem = path + " refused: " + why;
    return bytes;
  }
  while (bytes.size < sizeof bytes.data) {
    ssize_t n = ::read(fd, bytes.data + bytes.size, sizeof bytes.data - bytes.size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) bytes.problem = path + " cannot be read: " + std::strerror(errno);
    if (n <= 0) break;
    bytes.size += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::string ShortFileProblem(const std::string& path, std::size_t size) {
  if (size == 0) return path + " is empty";
  return path + " holds " + std::to_string(size) + " bytes, not the " +
         std::to_string(kConfigFileSize) + " of its settings";
}

}  // namespace

std::optional<std::string> SettingsFileProblem(const ExePathParts& folder) {
  // A refused file is read as missing: watching on would dial the built-in number.
  std::string refusal = ConfigFileRefusal(folder);
  if (!refusal.empty()) return refusal;
  return Unusable(ConfigFilePath(folder));
}

WholeConfig ReadWholeConfig(const ExePathParts& folder) {
  if (std::optional<std::string> why = SettingsFileProblem(folder)) return {std::nullopt, *why};
  const std::string path = ConfigFilePath(folder);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, path + " cannot be read: " + std::strerror(errno)};
  const FileBytes bytes = ReadOpened(fd, path);
  ::close(fd);
  if (!bytes.problem.empty()) return {std::nullopt, bytes.problem};
  if (bytes.size < kConfigFileSize) return {std::nullopt, ShortFileProblem(path, bytes.size)};
  SettingsRecord record = DefaultSettings();
  DecodeSettingsInto(record, bytes.data, kConfigFileSize);
  if (record.CfgComPort < kLowestPort || record.CfgComPort > kHighestPort)
    return {std::nullopt, path + " names port " + std::to_string(record.CfgComPort) +
                              ", which no field takes (1 to 9)"};
  return {record, ""};
}

}  // namespace zonbel
