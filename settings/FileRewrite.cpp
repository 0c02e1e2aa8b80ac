#include "FileRewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "comm/FileTrust.h"
#include "components/Errors.h"

namespace zonbel {

namespace {

constexpr std::size_t kTemporaryLetters = 6;  // the random part of a temporary file's name
constexpr int kTemporaryTries = 100;          // names already taken before giving up
constexpr mode_t kNewFileMode = 0644;         // less the umask; nobody else may write it

struct Target {
  int folder = -1;
  std::string name;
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

// ".NAME.tmp-": no copy a user makes of NAME starts so.
std::string temporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

// Root passes every permission check, but a read-only file must refuse everyone, as it would
// elsewhere; so the file's own write bits count too.
bool hasWriteBits(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool mayWrite(const Target& target) {
  if (!target.exists) return true;
  if (!S_ISREG(target.status.st_mode) || !hasWriteBits(target.status)) return false;
  return ::faccessat(target.folder, target.name.c_str(), W_OK, 0) == 0;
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

void syncFolder(int folder) {
  int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
  int fd = ::openat(target.folder, target.name.c_str(),
                    O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw cannotCreate(target);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    throw cannotCreate(target);
  }
  writeWhole(fd, data, size, writeBytes, target);
}

// The file a link led to is opened once, where the judged walk of the link ended, and what
// was opened is judged and written. It is rewritten in place, since a temporary file would
// have to be made in the folder the link leads to.
void rewriteLinkedFile(const Target& target, const std::uint8_t* data, std::size_t size,
                       const WriteBytes& writeBytes) {
  if (target.exists && !S_ISREG(target.status.st_mode)) throw cannotCreate(target);
  int fd =
      ::openat(target.folder, target.name.c_str(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, kNewFileMode);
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
// applies), never through a link, and locked at once so that no other writer's clean-up takes
// it away; -1 with errno when the folder takes none.
int makeTemporary(const Target& target, std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
    name = temporaryPrefix(target.name);
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) name += randomLetter(random);
    int fd = ::openat(target.folder, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);  // nobody else can know the new file yet
      return fd;
    }
    if (errno != EEXIST) return -1;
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
  auto removeTemporary = [&] { ::unlinkat(target.folder, temporary.c_str(), 0); };
  try {
    if (!takeIdentity(fd, target)) {
      removeTemporary();
      ::close(fd);
      return false;
    }
    writeAll(fd, data, size, writeBytes, target);
    if (::fsync(fd) != 0) throw cannotWrite(target, errno);
  } catch (...) {
    removeTemporary();
    ::close(fd);
    throw;
  }
  // Renamed while still open and locked: a clean-up never sees it unlocked under its name.
  if (::renameat(target.folder, temporary.c_str(), target.folder, target.name.c_str()) != 0) {
    int reason = errno;
    removeTemporary();
    ::close(fd);
    throw cannotWrite(target, reason);
  }
  if (::close(fd) != 0) throw cannotWrite(target, errno);
  syncFolder(target.folder);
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

// A leftover at `entry` is removed only while this process holds its lock, and only when the
// name still is the file that was locked.
bool removeUnheld(int folder, const char* entry, std::size_t maxSize) {
  int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {
  }, named{};
  bool removed =
      ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
      static_cast<std::size_t>(opened.st_size) <= maxSize && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
      named.st_dev == opened.st_dev && ::unlinkat(folder, entry, 0) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

int RemoveLeftoverTemporaries(int folder, const std::string& name, std::size_t maxSize) {
  int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return 0;
  DIR* entries = ::fdopendir(listing);
  if (!entries) {
    ::close(listing);
    return 0;
  }
  const std::string prefix = temporaryPrefix(name);
  int removed = 0;
  while (const dirent* entry = ::readdir(entries))
    if (isTemporaryName(entry->d_name, prefix) && removeUnheld(folder, entry->d_name, maxSize))
      ++removed;
  ::closedir(entries);
  return removed;
}

void RewriteFile(int folder, const std::string& name, bool throughLink, const std::uint8_t* data,
                 std::size_t size, const WriteBytes& writeBytes, const std::string& shownPath) {
  Target target;
  target.folder = folder;
  target.name = name;
  target.shown = shownPath;
  const WriteBytes writer = writeBytes ? writeBytes : WriteBytes(::write);
  target.exists = ::fstatat(folder, name.c_str(), &target.status, AT_SYMLINK_NOFOLLOW) == 0;
  if (!target.exists && errno != ENOENT) throw cannotCreate(target);
  // A link that came to stand at the name since its folder was walked is not followed.
  if (target.exists && S_ISLNK(target.status.st_mode)) throw cannotCreate(target);
  if (throughLink) {
    rewriteLinkedFile(target, data, size, writer);
    return;
  }
  if (!mayWrite(target)) throw cannotCreate(target);
  if (!replaceByRename(target, data, size, writer)) rewriteInPlace(target, data, size, writer);
}

}  // namespace zonbel
