/*
 * Opens the lock file in the settings folder and takes an flock on it, exclusive for a writer and
 * shared for a reader.
 */
#include "settings/ConfigLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

namespace zonbel {

namespace {
constexpr const char* kLockName = ".ZONBEL.CFG.lock";
constexpr mode_t kLockMode = 0600;
}  // namespace

Descriptor LockConfig(int folder, ConfigLockKind kind) {
  const int create = kind == ConfigLockKind::Write ? O_CREAT : 0;
  // O_NONBLOCK keeps the open from hanging on a FIFO of this name, which the S_ISREG check then
  // turns away; O_NOFOLLOW refuses a symlink.
  Descriptor lock(::openat(folder, kLockName,
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | create,
                           kLockMode));
  struct stat status {};
  if (!lock.valid() || ::fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  const int operation = kind == ConfigLockKind::Write ? LOCK_EX : LOCK_SH;
  // A signal may break off the wait, which is then taken up again.
  while (::flock(lock.get(), operation) != 0)
    if (errno != EINTR) return {};
  return lock;
}

}  // namespace zonbel
