/*
 * Reaches the settings folder by one judged walk, then judges and reads its files from the
 * descriptor that walk left. A query first looks at the folder's own outcome, then follows the
 * name's links through file(). The verdict on the file itself comes last and is taken on the
 * opened descriptor, so a path changed in between cannot swap in another file.
 */
#include "settings/SettingsFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zonbel {

namespace {

std::string folderPathOf(const ExePathParts& where) {
  std::string path = where.drive + where.directory;
  return path.empty() ? "." : path;
}

// Up to `maxBytes` from `fd`; false when a read failed.
bool readUpTo(int fd, std::size_t maxBytes, std::string& bytes) {
  // A `maxBytes` of 0 skips the loop and succeeds with no bytes.
  bytes.resize(maxBytes);
  std::size_t got = 0;
  while (got < maxBytes) {
    ssize_t n = ::read(fd, bytes.data() + got, maxBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

}  // namespace

SettingsFolder::SettingsFolder(const ExePathParts& where, bool makeMissing)
    : where_(where),
      walk_(JudgedPath::Walk(folderPathOf(where), JudgedPath::Ends::InFolder, makeMissing)) {}

bool EntryThere(int folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string SettingsFolder::fileRefusal(std::string_view name) const {
  if (!refusal().empty()) return refusal();
  JudgedPath at = file(name);
  if (!at.refusal().empty()) return at.refusal();
  if (!at.reached()) return {};
  // O_PATH needs no read permission on the file, so one this user cannot read is judged too.
  Descriptor entry(::openat(at.folder(), at.name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  return entry.valid() ? JudgeOpened(entry.get(), at.shownPath()) : std::string();
}

FolderFileRead SettingsFolder::read(std::string_view name, std::size_t maxBytes) const {
  FolderFileRead result;
  if (!reached()) {
    // Nothing is read from a folder not reached; whether the file is there only decides
    // whether its refusal is told.
    result.refusal = refusal();
    struct stat status {};
    result.there = ::lstat(FileInFolder(where_, name).c_str(), &status) == 0;
    return result;
  }
  // Asked of the name itself before its links are followed, so a dangling link counts as there.
  result.there = EntryThere(descriptor(), std::string(name));
  JudgedPath at = file(name);
  result.refusal = at.refusal();
  if (!at.reached()) return result;
  // O_NONBLOCK keeps a FIFO at the name from blocking the open; S_ISREG then turns it away unread.
  Descriptor fd(::openat(at.folder(), at.name().c_str(),
                         O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return result;
  result.refusal = JudgeOpened(fd.get(), at.shownPath());
  if (!result.refusal.empty()) return result;
  result.read = readUpTo(fd.get(), maxBytes, result.bytes);
  return result;
}

}  // namespace zonbel
