#pragma once
// The serial line on QSerialPort: 19200 baud, 8N1, no flow control, DTR and RTS raised,
// a 4096-byte read buffer. Received bytes go through the event loop's dispatch point. When
// the far end goes away the port is closed at once (QSerialPort would otherwise spin on the
// hung-up device at full CPU) and the loss is reported once. The device is opened under its
// own name, the COMn link followed, and a device that another running program has locked is
// refused before QSerialPort gets to it. A COMn link that the trust rule refuses is not
// followed, and root opens no device of another user (comm/FileTrust.h).
#include <QSerialPort>
#include <memory>
#include <string>

#include "comm/DeviceLock.h"
#include "comm/SerialLine.h"
#include "components/EventLoop.h"
#include "components/Lifetime.h"

namespace zonbel {

class QtSerialLine final : public SerialLine {
 public:
  // `programDir` is the program's own folder, where a COMn link may name the device.
  QtSerialLine(EventLoop& loop, std::string programDir);
  ~QtSerialLine() override;
  QtSerialLine(const QtSerialLine&) = delete;
  QtSerialLine& operator=(const QtSerialLine&) = delete;

  void open(int comNumber) override;
  void close() override;
  bool isOpen() const override;
  void write(std::string_view bytes) override;
  void setDataTerminalReady(bool raised) override;

  // The device that port `comNumber` opens, every link followed.
  std::string devicePath(int comNumber) const;
  // The device the last opening tried, every link followed then: the one in use while open,
  // the one lost after a loss; empty before the first opening.
  const std::string& lastDevice() const { return lastDevice_; }
  // The device a failure of port `comNumber` concerns: the last one tried, or else the one
  // the port would open now.
  std::string deviceInConcern(int comNumber) const {
    return lastDevice_.empty() ? devicePath(comNumber) : lastDevice_;
  }

 private:
  // One attempt at opening `device`: empty when it opened, else the failure's text.
  std::string tryOpen(const std::string& device, const LockLook& lockLook);
  // Says `reason`, when there is one, on standard error and fails with `failure`.
  static void refuseWith(const std::string& reason, const char* failure);
  // Closes a device found, once open, to belong to another user while running as root.
  bool openedOfForeignOwner();
  void applySettings();
  void raiseControlLines();
  void discardWaitingInput();

  std::string lastDevice_;
  void flushOutput();
  void readArrived();
  void errorArrived(QSerialPort::SerialPortError error);

  EventLoop& loop_;
  std::string programDir_;
  std::unique_ptr<QSerialPort> port_;
  Lifetime lifetime_;
};

}  // namespace zonbel
