#include "FileRewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "comm/FileTrust.h"
#include "components/Errors.h"
#include "components/TextHelpers.h"

namespace zonbel {

namespace {

constexpr std::size_t kTemporaryLetters = 6;  // the random part of a temporary file's name
constexpr int kTemporaryTries = 100;          // names already taken before giving up
constexpr mode_t kNewFileMode = 0644;         // less the umask; nobody else may write it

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

std::string nameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.tmp-": no copy a user makes of NAME starts so.
std::string temporaryPrefix(const std::string& path) { return "." + nameOf(path) + ".tmp-"; }

// Root passes every permission check, but a read-only file must refuse everyone, as it would
// elsewhere; so the file's own write bits count too.
bool hasWriteBits(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool mayWrite(const Target& target) {
  if (!target.exists) return true;
  if (!S_ISREG(target.status.st_mode) || !hasWriteBits(target.status)) return false;
  return ::access(target.path.c_str(), W_OK) == 0;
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
// system does not allow it (an ordinary user cannot give a file away). A new file keeps the
// mode it was made with.
bool takeIdentity(int fd, const Target& target) {
  if (!target.exists) return true;
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  const struct stat& old = target.status;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;  // after the owner, which may clear set-id bits
}

// Written from its start, flushed, then cut: the file keeps its inode, links, owner and mode.
// Closes `fd` whatever happens.
void writeWhole(int fd, const std::uint8_t* data, std::size_t size, const WriteBytes& writeBytes,
                const Target& target) {
  try {
    writeAll(fd, data, size, writeBytes, target);
    if (::fsync(fd) != 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0)
      throw cannotWrite(target, errno);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) throw cannotWrite(target, errno);
}

void rewriteInPlace(const Target& target, const std::uint8_t* data, std::size_t size,
                    const WriteBytes& writeBytes) {
  int fd = ::open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw cannotCreate(target);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    throw cannotCreate(target);
  }
  writeWhole(fd, data, size, writeBytes, target);
}

// A symlinked file is opened once, through the link, and what was opened is judged and
// written: no second look-up of the path can lead the write elsewhere. It is rewritten in
// place, since a temporary file would have to be made in the folder the link leads to.
void rewriteThroughLink(const Target& target, const std::uint8_t* data, std::size_t size,
                        const WriteBytes& writeBytes) {
  struct stat status {};
  bool exists = ::stat(target.path.c_str(), &status) == 0;
  if (exists ? !S_ISREG(status.st_mode) : errno != ENOENT) throw cannotCreate(target);
  int fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                  kNewFileMode);
  if (fd < 0) throw cannotCreate(target);
  struct stat opened {};
  std::string distrust;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !hasWriteBits(opened) ||
      !(distrust = DistrustReason(FactsOf(opened), ::geteuid())).empty()) {
    ::close(fd);
    if (distrust.empty()) throw cannotCreate(target);
    throw ProgramError("Cannot create file " + target.shown + ": the file it leads to " + distrust);
  }
  writeWhole(fd, data, size, writeBytes, target);
}

char randomLetter(std::mt19937& random) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  return kLetters[random() % (sizeof kLetters - 1)];
}

// A new temporary file beside `target`, made with the mode a new file gets (the umask
// applies), never through a link; -1 with errno when the folder takes none.
int makeTemporary(const Target& target, std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
    name = FolderOf(target.path) + "/" + temporaryPrefix(target.path);
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) name += randomLetter(random);
    int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The usual way; false, with nothing changed, when it would not keep the file's identity.
bool replaceByRename(const Target& target, const std::uint8_t* data, std::size_t size,
                     const WriteBytes& writeBytes) {
  if (target.exists && target.status.st_nlink > 1) return false;
  std::string temporary;
  int fd = makeTemporary(target, temporary);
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
  syncFolder(FolderOf(target.path));
  return true;
}

bool isTemporaryName(const std::string& entry, const std::string& prefix) {
  if (entry.size() != prefix.size() + kTemporaryLetters || entry.compare(0, prefix.size(), prefix))
    return false;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(entry[i]);
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

}  // namespace

int RemoveLeftoverTemporaries(const std::string& path, std::size_t maxSize) {
  DIR* folder = ::opendir(FolderOf(path).c_str());
  if (!folder) return 0;
  const std::string prefix = temporaryPrefix(path);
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
  target.path = path;
  const WriteBytes writer = writeBytes ? writeBytes : WriteBytes(::write);
  target.exists = ::lstat(path.c_str(), &target.status) == 0;
  if (!target.exists && errno != ENOENT) throw cannotCreate(target);
  if (target.exists && S_ISLNK(target.status.st_mode)) {
    RemoveLeftoverTemporaries(path, size);
    rewriteThroughLink(target, data, size, writer);
    return;
  }
  if (!mayWrite(target)) throw cannotCreate(target);
  RemoveLeftoverTemporaries(path, size);
  if (!replaceByRename(target, data, size, writer)) rewriteInPlace(target, data, size, writer);
}

}  // namespace zonbel
