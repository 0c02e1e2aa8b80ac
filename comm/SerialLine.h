#pragma once
// A byte line to the modem. One implementation on a terminal device (termios), one in-memory
// wire whose far end a test scripts.
#include <functional>
#include <string>
#include <string_view>

namespace zonbel {

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // Opens the device for port number `comNumber` (19200 baud, 8N1, no flow control, DTR and
  // RTS raised). Throws ProgramError with the port's failure text. Input that waited in the
  // line before the opening is discarded.
  virtual void open(int comNumber) = 0;
  // Sends what is still buffered, then closes. Nothing happens when closed.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Queues bytes for sending, in order. Bytes written to a closed line are dropped.
  virtual void write(std::string_view bytes) = 0;
  // Lowers or raises DTR, which makes a modem on line hang up. A line without modem control
  // lines (a pseudo-terminal) ignores it.
  virtual void setDataTerminalReady(bool raised) = 0;

  // Bytes received, delivered through the event loop's dispatch point.
  std::function<void(std::string_view)> onReceived;
  // The far end went away (modem unplugged): the line has closed itself already; the text
  // says why. Delivered once, through the dispatch point.
  std::function<void(const std::string&)> onLost;
  // An opening of port `comNumber` found the device's lock left behind (its owner ended, or
  // nobody finished writing it) and removed it to take the device over. Called within open().
  std::function<void(int comNumber)> onStaleLockTakenOver;
  // Why an opening refused a device or link another user could have placed ("COM2 refused:
  // ..."), said before open() fails; within open(). Unset, the reason goes to standard error.
  std::function<void(const std::string& reason)> onRefused;
};

}  // namespace zonbel
