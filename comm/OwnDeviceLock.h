#pragma once
// This program's own lock on a device it opens, as other serial programs write theirs: a file
// LCK..<device> in the lock folder holding the process id in ten columns ("      1234\n").
// Anyone may make files in the lock folder, so nothing standing there is ever opened: the lock
// is written under a fresh name made with O_EXCL (which opens nothing that exists) and linked
// into place, which fails when anything already stands under the lock's name (a FIFO, a link,
// another program's lock). It appears whole or not at all, and is removed when released.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zonbel {

// The text of a lock owned by `pid`: ten columns and a line end.
std::string LockText(long pid);

class OwnDeviceLock {
 public:
  enum class Outcome {
    Taken,     // the lock is ours now
    Held,      // something stands under the lock's name already
    Unlocked,  // no file can be made in the folder (no folder, no right): none is kept
  };

  OwnDeviceLock() = default;
  ~OwnDeviceLock() { release(); }
  OwnDeviceLock(const OwnDeviceLock&) = delete;
  OwnDeviceLock& operator=(const OwnDeviceLock&) = delete;

  // Takes the lock of `devicePath` in `folder` for this process; a lock held already is
  // released first.
  Outcome take(const std::string& devicePath, const std::filesystem::path& folder);
  // Removes the lock, when it is still the file this process made.
  void release();
  bool held() const { return !file_.empty(); }
  const std::filesystem::path& file() const { return file_; }

 private:
  // Which file the lock is: a file put in its place has another number or change time.
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    time_t changedSeconds = 0;
    long changedNanos = 0;
    bool operator==(const Identity&) const = default;
  };
  std::filesystem::path file_;
  Identity made_;
};

}  // namespace zonbel
