#include "ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/Errors.h"
#include "settings/ConfigCodec.h"

namespace zonbel {

namespace {

std::string cannotCreate(const std::string& path) { return "Cannot create file " + path; }

// Root passes every permission check, but a read-only ZONBEL.CFG must refuse everyone, as it
// would elsewhere; so the file's own write bits count too.
bool mayReplace(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) return false;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

mode_t modeForNewFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void writeAll(int fd, const ConfigBytes& bytes, const WriteBytes& writeBytes,
              const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = writeBytes(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int reason = n < 0 ? errno : ENOSPC;
      throw ProgramError("Cannot write file " + path + ": " + std::strerror(reason));
    }
    done += static_cast<std::size_t>(n);
  }
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;  // the file itself is safe; the folder entry follows at the next sync
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void LoadConfig(const ExePathParts& exePath, SettingsRecord& record) {
  int fd = ::open(ConfigFilePath(exePath).c_str(), O_RDONLY);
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
  if (!mayReplace(path)) throw ProgramError(cannotCreate(path));
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw ProgramError(cannotCreate(path));
  try {
    ::fchmod(fd, modeForNewFile(path));
    writeAll(fd, EncodeSettings(record), writeBytes ? writeBytes : WriteBytes(::write), path);
    if (::fsync(fd) != 0)
      throw ProgramError("Cannot write file " + path + ": " + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    int reason = errno;
    ::unlink(temporary.c_str());
    throw ProgramError("Cannot write file " + path + ": " + std::strerror(reason));
  }
  syncFolder(exePath.drive + exePath.directory);
}

}  // namespace zonbel
