#include "comm/DeviceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

namespace zonbel {

namespace {

// No process id is larger (Linux's PID_MAX_LIMIT). Keeps four bytes of text ("-12\n") from
// being read as a binary number.
constexpr long kLargestPid = 4194304;

std::optional<long> AsciiOwner(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  long pid = 0;
  std::size_t at = first;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    pid = pid * 10 + (text[at] - '0');
    if (pid > kLargestPid) return std::nullopt;
  }
  bool lineEnds = at == text.size() || text[at] == '\n' || text[at] == '\r' || text[at] == ' ';
  if (at == first || !lineEnds || pid <= 0) return std::nullopt;
  return pid;
}

std::optional<long> BinaryOwner(std::string_view text) {
  if (text.size() != sizeof(std::int32_t)) return std::nullopt;
  std::int32_t pid = 0;
  std::memcpy(&pid, text.data(), sizeof pid);
  if (pid <= 0 || pid > kLargestPid) return std::nullopt;
  return pid;
}

// The program name on a lock's second line, as QSerialPort writes it; empty when none.
std::string LockProgram(std::string_view lockText) {
  std::size_t firstEnd = lockText.find('\n');
  if (firstEnd == std::string_view::npos) return {};
  std::string_view rest = lockText.substr(firstEnd + 1);
  return std::string(rest.substr(0, rest.find('\n')));
}

bool ProcessRuns(long pid) {
  // EPERM: it runs, under another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The program file's name of a running process; empty when it cannot be read.
std::string ProgramOf(long pid) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? std::string() : exe.filename().string();
}

// QSerialPort's lock names the program that took it; a running process of another name got
// the number of a program that ended long ago (QSerialPort itself counts that as stale).
bool OwnerRuns(long pid, const std::string& program) {
  if (!ProcessRuns(pid)) return false;
  if (program.empty()) return true;
  std::string running = ProgramOf(pid);
  return running.empty() || running == std::filesystem::path(program).filename().string();
}

// What stands in a lock folder under a device's lock name.
struct FoundLock {
  enum class Kind { None, CountsAsHeld, Text } kind = Kind::None;
  std::string text;
  std::time_t modified = 0;
};

// Closes a file descriptor when it goes out of scope.
struct FdCloser {
  explicit FdCloser(int open) : fd(open) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() { ::close(fd); }
  int fd;
};

bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

// Anyone may make files in the lock folder: whatever stands there is looked at without
// blocking (a FIFO), without following a link and without taking a terminal as this program's
// own. Only a regular file that can be read can be a lock this program may judge; anything
// else counts as held.
FoundLock ReadLock(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0)
    return {IsAbsence(errno) ? FoundLock::Kind::None : FoundLock::Kind::CountsAsHeld, {}};
  if (!S_ISREG(info.st_mode)) return {FoundLock::Kind::CountsAsHeld, {}};
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {IsAbsence(errno) ? FoundLock::Kind::None : FoundLock::Kind::CountsAsHeld, {}};
  const FdCloser closer(fd);
  // It may have been put in place of the file looked at a moment ago.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return {FoundLock::Kind::CountsAsHeld, {}};
  std::string text(kLongestLock, '\0');
  const ssize_t got = ::read(fd, text.data(), text.size());
  if (got < 0) return {FoundLock::Kind::CountsAsHeld, {}};
  text.resize(static_cast<std::size_t>(got));
  return {FoundLock::Kind::Text, std::move(text), info.st_mtime};
}

// A clock set back makes a lock look as if written in the future; only one written within the
// last moments, by either clock, may still be being written.
bool BeingWritten(std::time_t modified, std::time_t now) {
  return modified > now - kLockBeingWritten && modified < now + kLockBeingWritten;
}

// Removes a stale lock so that the opening takes the device over; false when it stays.
bool TakeOver(const std::filesystem::path& file, const LockLook& look) {
  std::error_code error;
  const bool removed = std::filesystem::remove(file, error);
  if (error) return false;
  if (removed && look.takenOver) look.takenOver(file);
  return true;
}

// Whether the lock `file` (when there is one) holds the device; a stale one is removed.
bool LockHolds(const std::filesystem::path& file, const LockLook& look) {
  FoundLock lock = ReadLock(file);
  if (lock.kind != FoundLock::Kind::Text) return lock.kind == FoundLock::Kind::CountsAsHeld;
  std::optional<long> owner = LockOwner(lock.text);
  if (!owner && BeingWritten(lock.modified, look.now)) return true;
  if (owner && OwnerRuns(*owner, LockProgram(lock.text))) return true;
  return !TakeOver(file, look);
}

}  // namespace

std::string LockFileName(const std::string& devicePath) {
  std::string name = devicePath;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  std::replace(name.begin(), name.end(), '/', '_');
  return "LCK.." + name;
}

std::optional<long> LockOwner(std::string_view lockText) {
  if (std::optional<long> pid = AsciiOwner(lockText)) return pid;
  return BinaryOwner(lockText);
}

std::vector<std::filesystem::path> LockFolders() {
  std::vector<std::filesystem::path> folders;
  for (const char* candidate : {"/var/lock", "/run/lock"}) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::canonical(candidate, error);
    if (error) continue;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  return folders;
}

bool DeviceHeldElsewhere(const std::string& devicePath, const LockLook& look,
                         const std::vector<std::filesystem::path>& lockFolders) {
  std::string name = LockFileName(devicePath);
  return std::any_of(
      lockFolders.begin(), lockFolders.end(),
      [&](const std::filesystem::path& folder) { return LockHolds(folder / name, look); });
}

}  // namespace zonbel
