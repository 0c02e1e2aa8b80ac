#include "ConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "comm/FileTrust.h"
#include "components/Errors.h"
#include "settings/ConfigCodec.h"
#include "settings/SettingsTrust.h"

namespace zonbel {

namespace {

// A plain file only: a FIFO would block the open until a writer came, a device could answer
// anything. The type is looked at before the open and again on what was opened.
int openPlainFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  // What was opened is judged again: the rule held for the path a moment ago.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      !DistrustReason(FactsOf(status), ::geteuid()).empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void LoadConfig(const ExePathParts& exePath, SettingsRecord& record) {
  if (!ConfigFileRefusal(exePath).empty()) return;
  int fd = openPlainFile(ConfigFilePath(exePath));
  if (fd < 0) return;
  ConfigBytes bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  DecodeSettingsInto(record, bytes.data(), got);
}

void SaveConfig(const ExePathParts& exePath, const SettingsRecord& record,
                const WriteBytes& writeBytes) {
  const std::string path = ConfigFilePath(exePath);
  MakeConfigFolder(exePath);  // a settings folder of its own comes into being at the first save
  if (std::string refused = ConfigFileRefusal(exePath); !refused.empty())
    throw ProgramError(refused);
  const ConfigBytes bytes = EncodeSettings(record);
  RewriteFile(path, bytes.data(), bytes.size(), writeBytes, path);
}

}  // namespace zonbel
