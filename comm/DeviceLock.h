#pragma once
// UUCP lock files, the way serial programs share a device: a file LCK..<device> in the lock
// folder holding the owner's process id. The line reads the locks of other programs here before
// it opens a device, and writes its own after (comm/OwnDeviceLock.h). Qt programs write their
// lock in lines of their own ("1234\nprogram\nhost"), minicom and lockdev in ten columns.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zonbel {

// "LCK..ttyACM0" for /dev/ttyACM0, "LCK..pts_3" for /dev/pts/3: the path without "/dev/",
// every "/" turned into "_", as QSerialPort and other serial programs name it.
std::string LockFileName(const std::string& devicePath);

// The owner's process id in a lock file's text: ten-column ASCII ("      1234\n"), QSerialPort's
// lines ("1234\nprogram\nhost\n...") or a 4-byte binary number. None when it holds none.
std::optional<long> LockOwner(std::string_view lockText);

// The folders where serial programs keep their lock files (/var/lock, /run/lock).
std::vector<std::filesystem::path> LockFolders();

// A lock file is a line or two; the reader looks no further than this into one.
inline constexpr std::size_t kLongestLock = 4096;

// A lock whose text names no owner counts as held while it is this young: another program may
// be writing it at this very moment. Older, it is what a crash or a power cut left behind.
inline constexpr std::time_t kLockBeingWritten = 10;  // seconds

// How locks are looked at: the wall clock that a lock's modification time is held against,
// and who hears of each stale lock removed so that the opening takes the device over.
struct LockLook {
  std::time_t now;
  std::function<void(const std::filesystem::path& lockFile)> takenOver = {};
};

// Whether another process, still running, holds `devicePath` (this process counts too: its
// own second opening is refused as well). A lock whose owner is gone is removed, so that the
// opening takes it over; so is one that names no owner once it is `kLockBeingWritten` old
// (empty, half-written, garbage). A lock that cannot be removed holds. Whatever stands under
// the lock's name and is no regular file (a FIFO, a link, a device, a folder), and a lock that
// cannot be read, count as held too; none of them can make the look block.
bool DeviceHeldElsewhere(const std::string& devicePath, const LockLook& look,
                         const std::vector<std::filesystem::path>& lockFolders = LockFolders());

}  // namespace zonbel
