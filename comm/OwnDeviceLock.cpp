#include "comm/OwnDeviceLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "comm/DeviceLock.h"

namespace zonbel {

namespace {

// How many fresh names are tried when one is taken already (by chance or on purpose).
constexpr int kNameTries = 8;

std::string FreshName() {
  static std::mt19937_64 random{std::random_device{}()};
  char name[64];
  std::snprintf(name, sizeof name, ".zonbel-%ld-%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(random()));
  return name;
}

bool WriteAll(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Writes the lock's text into a file of a fresh name in `folder`; empty when none can be made.
std::filesystem::path WrittenUnderFreshName(const std::filesystem::path& folder) {
  for (int tries = 0; tries < kNameTries; ++tries) {
    std::filesystem::path fresh = folder / FreshName();
    // O_EXCL: whatever stands under the name, a FIFO or a link, is never opened.
    const int fd = ::open(fresh.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    // Readable by every serial program whatever this process's umask.
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, LockText(::getpid()));
    ::close(fd);
    if (written) return fresh;
    ::unlink(fresh.c_str());
    return {};
  }
  return {};
}

}  // namespace

std::string LockText(long pid) {
  char text[24];
  std::snprintf(text, sizeof text, "%10ld\n", pid);
  return text;
}

OwnDeviceLock::Outcome OwnDeviceLock::take(const std::string& devicePath,
                                           const std::filesystem::path& folder) {
  release();
  const std::filesystem::path fresh = WrittenUnderFreshName(folder);
  if (fresh.empty()) return Outcome::Unlocked;
  const std::filesystem::path lock = folder / LockFileName(devicePath);
  // link() never replaces what stands there, and never opens it.
  const bool linked = ::link(fresh.c_str(), lock.c_str()) == 0;
  const int linkError = errno;
  ::unlink(fresh.c_str());
  if (!linked) return linkError == EEXIST ? Outcome::Held : Outcome::Unlocked;
  // Known once both names have changed its change time; nobody else may remove it meanwhile
  // (the lock folder is sticky, and this process runs).
  struct stat made {};
  const bool known = ::lstat(lock.c_str(), &made) == 0;
  file_ = lock;
  made_ = known ? Identity{made.st_dev, made.st_ino, made.st_ctim.tv_sec, made.st_ctim.tv_nsec}
                : Identity{};
  return Outcome::Taken;
}

void OwnDeviceLock::release() {
  if (file_.empty()) return;
  // Another program may have taken over a lock it found stale meanwhile: only the file this
  // process made is removed.
  // A file made since may have the number of the removed one: its change time tells them apart.
  struct stat now {};
  if (::lstat(file_.c_str(), &now) == 0 &&
      Identity{now.st_dev, now.st_ino, now.st_ctim.tv_sec, now.st_ctim.tv_nsec} == made_)
    ::unlink(file_.c_str());
  file_.clear();
}

}  // namespace zonbel
