#pragma once
// The serial line on a terminal device: 19200 baud, 8N1 raw, no flow control, CLOCAL, DTR and
// RTS raised, in exclusive use (TIOCEXCL). Received bytes and the room to send more come
// through the event loop's descriptor watches, so the line runs on any loop. When the far end
// goes away (a hang-up, an error, EIO or ENXIO from a read) the line closes at once (a hung-up
// device reports readable over and over) and reports the loss once. The device is opened
// under its own name, the COMn link followed; a device that another running program has
// locked is refused, and the line writes its own UUCP lock before it opens the device
// (comm/OwnDeviceLock.h). A COMn link that the trust rule refuses is not followed, and root
// opens no device of another user (comm/FileTrust.h).
#include <string>

#include "comm/DeviceLock.h"
#include "comm/OwnDeviceLock.h"
#include "comm/SerialLine.h"
#include "components/EventLoop.h"
#include "components/Lifetime.h"

namespace zonbel {

class TermiosSerialLine final : public SerialLine {
 public:
  // `programDir` is the program's own folder, where a COMn link may name the device.
  TermiosSerialLine(EventLoop& loop, std::string programDir);
  ~TermiosSerialLine() override;
  TermiosSerialLine(const TermiosSerialLine&) = delete;
  TermiosSerialLine& operator=(const TermiosSerialLine&) = delete;

  void open(int comNumber) override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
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
  // The device's descriptor set up as the line, or the failure's text (closed then).
  std::string openDevice(const std::string& device);
  // Says `reason`, when there is one, through onRefused and fails with `failure`.
  void refuseWith(const std::string& reason, const char* failure) const;
  void startWatching();
  // Closes the device and lets go of its lock, sending nothing more.
  void shut();

  void readable();
  void writable();
  // Sends what waits, as far as the device takes it now; false when the device has gone.
  bool sendWaiting();
  // Closes at once and reports the loss once, through the dispatch point.
  void lost(const std::string& reason);
  // Whether the device reports a hang-up or an error without waiting.
  bool hungUp() const;

  EventLoop& loop_;
  std::string programDir_;
  std::string lastDevice_;
  int fd_ = -1;
  OwnDeviceLock lock_;
  EventLoop::WatchId readWatch_ = 0;
  EventLoop::WatchId writeWatch_ = 0;
  std::string waiting_;  // bytes the device has not taken yet
  Lifetime lifetime_;
};

}  // namespace zonbel
