#include "comm/TermiosSerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/DevicePath.h"
#include "comm/FileTrust.h"
#include "comm/OpenFailure.h"
#include "components/Errors.h"

namespace zonbel {

namespace {

constexpr std::size_t kReadSize = 4096;
// Closing waits this long at most for buffered bytes (a dial-cancel) to reach the device.
constexpr std::chrono::milliseconds kFlushLimit{500};
// How often, and how far apart, a device found locked by another program is looked at.
constexpr int kLooksAtAHeldLock = 4;
constexpr useconds_t kHeldLockPauseUs = 10000;

constexpr const char* kHungUp = "the line was hung up or unplugged";
constexpr const char* kRemoved = "the device was removed";

// What a failed read or write says of the device: gone (and how), or still there.
const char* LossOf(int error) {
  switch (error) {
    case ENXIO:
    case ENODEV:
      return kRemoved;
    case EIO:
    case EPIPE:
      return kHungUp;
    default:
      return nullptr;
  }
}

// 19200 baud, 8 data bits, no parity, one stop bit, raw, the modem's control lines not
// obeyed (CLOCAL) and no flow control of either kind.
bool SetLineSettings(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  ::cfsetispeed(&settings, B19200);
  ::cfsetospeed(&settings, B19200);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Opened as root, a device may have been put in another's hands since it was looked at.
bool OfForeignOwner(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && ForeignDevice(status.st_uid, ::geteuid());
}

}  // namespace

TermiosSerialLine::TermiosSerialLine(EventLoop& loop, std::string programDir)
    : loop_(loop), programDir_(std::move(programDir)) {}

TermiosSerialLine::~TermiosSerialLine() { close(); }

std::string TermiosSerialLine::devicePath(int comNumber) const {
  return ResolvedDevice(DevicePathFor(comNumber, programDir_));
}

void TermiosSerialLine::open(int comNumber) {
  if (isOpen()) return;
  // A COMn link that another user could have placed is not followed: the port is missing.
  refuseWith(ComLinkRefusal(comNumber, programDir_), PortFailures::BadId);
  // Resolved afresh at every opening: the COMn link may point elsewhere since the last one.
  std::string device = devicePath(comNumber);
  lastDevice_ = device;
  refuseWith(ForeignDeviceRefusal(comNumber, device), PortFailures::AlreadyOpen);
  // A program that closes a device lets go of the device a moment before it removes its lock,
  // and a pseudo-terminal's number is given out again at once: a lock found held is looked at
  // again a few times, a few milliseconds apart, before the opening is refused.
  const LockLook lockLook{loop_.wallTime(), [this, comNumber](const std::filesystem::path&) {
                            if (onStaleLockTakenOver) onStaleLockTakenOver(comNumber);
                          }};
  for (int look = 1;; ++look) {
    std::string failure = tryOpen(device, lockLook);
    if (failure.empty()) break;
    if (failure != PortFailures::AlreadyOpen || look == kLooksAtAHeldLock)
      throw ProgramError(failure);
    ::usleep(kHeldLockPauseUs);
  }
  startWatching();
}

void TermiosSerialLine::refuseWith(const std::string& reason, const char* failure) const {
  if (reason.empty()) return;
  if (onRefused)
    onRefused(reason);
  else
    std::fprintf(stderr, "%s\n", reason.c_str());
  throw ProgramError(failure);
}

std::string TermiosSerialLine::tryOpen(const std::string& device, const LockLook& lockLook) {
  const std::vector<std::filesystem::path> folders = LockFolders();
  if (DeviceHeldElsewhere(device, lockLook, folders)) return PortFailures::AlreadyOpen;
  // The lock goes where other serial programs look first; a system without a lock folder
  // that this user may write in opens the device unlocked, as they do.
  if (!folders.empty() && lock_.take(device, folders.front()) == OwnDeviceLock::Outcome::Held)
    return PortFailures::AlreadyOpen;
  std::string failure = openDevice(device);
  if (!failure.empty()) lock_.release();
  return failure;
}

std::string TermiosSerialLine::openDevice(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return OpenFailureText(error, ::access(device.c_str(), R_OK | W_OK) == 0);
  }
  if (OfForeignOwner(fd)) {
    ::close(fd);
    return PortFailures::AlreadyOpen;
  }
  // No other opening of the device while the line has it (root excepted, by the kernel).
  if (::ioctl(fd, TIOCEXCL) != 0 || !SetLineSettings(fd)) {
    const int error = errno;
    ::close(fd);
    return OpenFailureText(error);
  }
  // A pseudo-terminal has no modem control lines; the ioctl fails there and does no harm.
  const int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &lines);
  // A freshly opened port starts empty: an old "OK" or "RING" must not answer a later wait.
  ::tcflush(fd, TCIFLUSH);
  fd_ = fd;
  return {};
}

void TermiosSerialLine::startWatching() {
  readWatch_ = loop_.watchDescriptor(
      fd_, EventLoop::Readiness::Readable, [this] { readable(); }, "serial line input");
  writeWatch_ = loop_.watchDescriptor(
      fd_, EventLoop::Readiness::Writable, [this] { writable(); }, "serial line output");
  loop_.setWatchEnabled(writeWatch_, false);
}

void TermiosSerialLine::close() {
  if (!isOpen()) return;
  // A dial-cancel must get out before the device closes: waited for, a moment at most.
  const auto end = std::chrono::steady_clock::now() + kFlushLimit;
  while (!waiting_.empty() && sendWaiting() && !waiting_.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd room{fd_, POLLOUT, 0};
    if (left.count() <= 0 || ::poll(&room, 1, static_cast<int>(left.count())) <= 0) break;
  }
  shut();
}

void TermiosSerialLine::shut() {
  loop_.removeWatch(readWatch_);
  loop_.removeWatch(writeWatch_);
  readWatch_ = writeWatch_ = 0;
  // Exclusive use ends with the line, even where another holds the device open (a pty's far
  // end keeps it so).
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  waiting_.clear();
  lock_.release();
}

void TermiosSerialLine::write(std::string_view bytes) {
  if (!isOpen()) return;
  waiting_.append(bytes);
  // Sent now rather than when the loop comes round again: a time-out started next counts
  // from the bytes' leaving.
  if (!sendWaiting()) return;
  loop_.outputLeft();
  if (!waiting_.empty()) loop_.setWatchEnabled(writeWatch_, true);
}

bool TermiosSerialLine::sendWaiting() {
  while (!waiting_.empty()) {
    const ssize_t sent = ::write(fd_, waiting_.data(), waiting_.size());
    if (sent > 0) {
      waiting_.erase(0, static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    const char* loss = sent < 0 ? LossOf(errno) : nullptr;
    lost(loss ? loss : kHungUp);
    return false;
  }
  return true;
}

void TermiosSerialLine::writable() {
  if (!isOpen() || !sendWaiting()) return;
  if (waiting_.empty()) loop_.setWatchEnabled(writeWatch_, false);
}

void TermiosSerialLine::readable() {
  if (!isOpen()) return;
  char buffer[kReadSize];
  const ssize_t got = ::read(fd_, buffer, sizeof buffer);
  if (got > 0) {
    const std::string bytes(buffer, static_cast<std::size_t>(got));
    if (onReceived) onReceived(bytes);
    return;
  }
  if (got == 0) return lost(kHungUp);  // the far end of the line has closed
  if (errno == EINTR) return;
  if (errno == EAGAIN || errno == EWOULDBLOCK) {
    // Woken with nothing to read: the readiness was a hang-up or an error.
    if (hungUp()) lost(kHungUp);
    return;
  }
  const char* loss = LossOf(errno);
  lost(loss ? loss : kHungUp);
}

bool TermiosSerialLine::hungUp() const {
  pollfd look{fd_, POLLIN, 0};
  return ::poll(&look, 1, 0) > 0 && (look.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TermiosSerialLine::lost(const std::string& reason) {
  if (!isOpen()) return;
  // A hung-up device keeps reporting readable with nothing to read; only closing stops it.
  shut();
  auto report = lifetime_.guard([this, reason] {
    if (onLost) onLost(reason);
  });
  loop_.post(std::move(report), "serial line lost");
}

void TermiosSerialLine::setDataTerminalReady(bool raised) {
  if (!isOpen()) return;
  // On a pseudo-terminal the ioctl fails (no modem control lines) and does no harm.
  const int line = TIOCM_DTR;
  ::ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &line);
}

}  // namespace zonbel
