#include "FileRewrite.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "components/Errors.h"

namespace zonbel {

namespace {

constexpr int kMaxLinkHops = 40;           // as the kernel allows before ELOOP
constexpr std::size_t kTemporarySuffix = 7;  // "." and the six characters mkstemp picks

struct Target {
  std::string path;
  std::string shown;
  bool exists = false;
  struct stat status {};
};

ProgramError cannotCreate(const Target& target) {
  return ProgramError("Cannot create file " + target.shown);
}

ProgramError cannotWrite(const Target& target, int reason) {
  return ProgramError("Cannot write file " + target.shown + ": " + std::strerror(reason));
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symlinks at `path` leads to, whether or not it exists yet; empty when
// the chain does not end.
std::string followLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::string to(PATH_MAX, '\0');
    ssize_t length = ::readlink(path.c_str(), to.data(), to.size());
    if (length <= 0) return {};
    to.resize(static_cast<std::size_t>(length));
    path = to.front() == '/' ? to : folderOf(path).append("/").append(to);
  }
  return {};
}

// Root passes every permission check, but a read-only file must refuse everyone, as it would
// elsewhere; so the file's own write bits count too.
bool mayWrite(const Target& target) {
  if (!target.exists) return true;
  if (!S_ISREG(target.status.st_mode)) return false;
  if ((target.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::access(target.path.c_str(), W_OK) == 0;
}

mode_t modeForNewFile() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size, const WriteBytes& writeBytes,
              const Target& target) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = writeBytes(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw cannotWrite(target, n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;  // the file itself is safe; the folder entry follows at the next sync
  ::fsync(fd);
  ::close(fd);
}

// The temporary file is to become the old file: same owner, group and mode. False when the
// system does not allow it (an ordinary user cannot give a file away).
bool takeIdentity(int fd, const Target& target) {
  if (!target.exists) return ::fchmod(fd, modeForNewFile()) == 0;
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  const struct stat& old = target.status;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;  // after the owner, which may clear set-id bits
}

// Written from its start, flushed, then cut: the file keeps its inode, links, owner and mode.
void rewriteInPlace(const Target& target, const std::uint8_t* data, std::size_t size,
                    const WriteBytes& writeBytes) {
  int fd = ::open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw cannotCreate(target);
  try {
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) throw cannotCreate(target);
    writeAll(fd, data, size, writeBytes, target);
    if (::fsync(fd) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0)
      throw cannotWrite(target, errno);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) throw cannotWrite(target, errno);
}

// The usual way; false, with nothing changed, when it would not keep the file's identity.
bool replaceByRename(const Target& target, const std::uint8_t* data, std::size_t size,
                     const WriteBytes& writeBytes) {
  if (target.exists && target.status.st_nlink > 1) return false;
  std::string temporary = target.path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    if (target.exists) return false;  // a folder that takes no new file
    throw cannotCreate(target);
  }
  try {
    if (!takeIdentity(fd, target)) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return false;
    }
    writeAll(fd, data, size, writeBytes, target);
    if (::fsync(fd) != 0) throw cannotWrite(target, errno);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), target.path.c_str()) != 0) {
    int reason = errno;
    ::unlink(temporary.c_str());
    throw cannotWrite(target, reason);
  }
  syncFolder(folderOf(target.path));
  return true;
}

bool isTemporaryName(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kTemporarySuffix - 1 || entry.compare(0, prefix.size(), prefix))
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(entry[i]);
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

int RemoveLeftoverTemporaries(const std::string& path, std::size_t maxSize) {
  DIR* folder = ::opendir(folderOf(path).c_str());
  if (!folder) return 0;
  const std::string prefix = nameOf(path) + ".";
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (!isTemporaryName(entry->d_name, prefix)) continue;
    struct stat status {};
    if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        static_cast<std::size_t>(status.st_size) > maxSize)
      continue;
    if (::unlinkat(::dirfd(folder), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(folder);
  return removed;
}

void RewriteFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                 const WriteBytes& writeBytes, const std::string& shownPath) {
  Target target;
  target.shown = shownPath;
  target.path = followLinks(path);
  if (target.path.empty()) throw cannotCreate(target);
  target.exists = ::stat(target.path.c_str(), &target.status) == 0;
  if (!target.exists && errno != ENOENT) throw cannotCreate(target);
  if (!mayWrite(target)) throw cannotCreate(target);
  RemoveLeftoverTemporaries(target.path, size);
  if (target.path != path) RemoveLeftoverTemporaries(path, size);  // from before it was a link
  const WriteBytes writer = writeBytes ? writeBytes : WriteBytes(::write);
  if (!replaceByRename(target, data, size, writer)) rewriteInPlace(target, data, size, writer);
}

}  // namespace zonbel
