#include "comm/QtSerialLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <cstdio>

#include "comm/ApdComPort.h"
#include "comm/DeviceLock.h"
#include "comm/DevicePath.h"
#include "comm/FileTrust.h"
#include "comm/OpenFailure.h"
#include "components/Errors.h"

namespace zonbel {

namespace {

constexpr qint64 kBufferSize = 4096;
// Closing waits this long at most for buffered bytes (a dial-cancel) to reach the device.
constexpr int kFlushLimitMs = 500;
// How often, and how far apart, a device found locked by another program is looked at.
constexpr int kLooksAtAHeldLock = 4;
constexpr useconds_t kHeldLockPauseUs = 10000;

std::string LossReason(QSerialPort::SerialPortError error) {
  return error == QSerialPort::ResourceError ? "the device was removed"
                                             : "the line was hung up or unplugged";
}

}  // namespace

QtSerialLine::QtSerialLine(EventLoop& loop, std::string programDir)
    : loop_(loop), programDir_(std::move(programDir)), port_(std::make_unique<QSerialPort>()) {
  QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] { readArrived(); });
  QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                   [this](QSerialPort::SerialPortError error) { errorArrived(error); });
}

QtSerialLine::~QtSerialLine() { close(); }

std::string QtSerialLine::devicePath(int comNumber) const {
  return ResolvedDevice(DevicePathFor(comNumber, programDir_));
}

void QtSerialLine::open(int comNumber) {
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
  raiseControlLines();
  discardWaitingInput();
}

void QtSerialLine::refuseWith(const std::string& reason, const char* failure) {
  if (reason.empty()) return;
  std::fprintf(stderr, "%s\n", reason.c_str());
  throw ProgramError(failure);
}

std::string QtSerialLine::tryOpen(const std::string& device, const LockLook& lockLook) {
  if (DeviceHeldElsewhere(device, lockLook)) return PortFailures::AlreadyOpen;
  port_->setPortName(QString::fromStdString(device));
  applySettings();
  if (port_->open(QIODevice::ReadWrite))
    return openedOfForeignOwner() ? PortFailures::AlreadyOpen : "";
  bool accessible = ::access(port_->portName().toLocal8Bit().constData(), R_OK | W_OK) == 0;
  std::string failure = OpenFailureText(port_->error(), port_->errorString(), accessible);
  port_->clearError();
  return failure;
}

bool QtSerialLine::openedOfForeignOwner() {
  // The device looked at before the opening may have been put in another's hands since.
  struct stat status {};
  if (::fstat(static_cast<int>(port_->handle()), &status) != 0 ||
      !ForeignDevice(status.st_uid, ::geteuid()))
    return false;
  port_->close();
  return true;
}

void QtSerialLine::applySettings() {
  port_->setBaudRate(19200);
  port_->setDataBits(QSerialPort::Data8);
  port_->setParity(QSerialPort::NoParity);
  port_->setStopBits(QSerialPort::OneStop);
  port_->setFlowControl(QSerialPort::NoFlowControl);
  port_->setReadBufferSize(kBufferSize);
}

void QtSerialLine::raiseControlLines() {
  // A pseudo-terminal has no modem control lines; the ioctl fails there and does no harm.
  port_->setDataTerminalReady(true);
  port_->setRequestToSend(true);
  port_->clearError();
}

void QtSerialLine::discardWaitingInput() {
  // A freshly opened port starts empty: an old "OK" or "RING" must not answer a later wait.
  port_->clear(QSerialPort::Input);
  port_->readAll();
}

void QtSerialLine::close() {
  if (!isOpen()) return;
  flushOutput();
  port_->close();
}

void QtSerialLine::flushOutput() {
  // QSerialPort drops what it still buffers when it closes; a dial-cancel must get out.
  QDeadlineTimer deadline(kFlushLimitMs);
  port_->flush();
  while (port_->bytesToWrite() > 0 && !deadline.hasExpired())
    if (!port_->waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) break;
}

bool QtSerialLine::isOpen() const { return port_->isOpen(); }

void QtSerialLine::write(std::string_view bytes) {
  if (!isOpen()) return;
  port_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  // QSerialPort only queues until the loop comes round again, which may be after a repaint:
  // the bytes go to the device now, so a time-out started next counts from their leaving.
  port_->flush();
  loop_.outputLeft();
}

void QtSerialLine::readArrived() {
  QByteArray data = port_->readAll();
  if (data.isEmpty()) return;
  std::string bytes(data.constData(), static_cast<std::size_t>(data.size()));
  loop_.dispatch([&] {
    if (onReceived) onReceived(bytes);
  });
}

void QtSerialLine::errorArrived(QSerialPort::SerialPortError error) {
  if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
  if (!isOpen()) return;
  // A hung-up device keeps reporting readable with nothing to read; only closing stops it.
  port_->close();
  loop_.post(lifetime_.guard([this, reason = LossReason(error)] {
               if (onLost) onLost(reason);
             }),
             "serial line lost");
}

void QtSerialLine::setDataTerminalReady(bool raised) {
  if (!isOpen()) return;
  // On a pseudo-terminal the ioctl fails (no modem control lines) and does no harm.
  port_->setDataTerminalReady(raised);
  port_->clearError();
}

}  // namespace zonbel
