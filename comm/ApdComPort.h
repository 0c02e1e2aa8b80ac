#pragma once
// The serial port component: ComNumber and Open. Everything else keeps fixed values (19200
// baud, 8N1, 4096-byte buffers, no flow control, DTR and RTS raised, AutoOpen on).
#include <functional>
#include <string>

#include "comm/SerialLine.h"

namespace zonbel {

class ApdComPort {
 public:
  explicit ApdComPort(SerialLine& line);
  // Closes the port, as the form library does when it destroys its components.
  ~ApdComPort();
  ApdComPort(const ApdComPort&) = delete;
  ApdComPort& operator=(const ApdComPort&) = delete;

  int ComNumber() const { return comNumber_; }
  void setComNumber(int n) { comNumber_ = n; }
  bool Open() const;
  // true opens port ComNumber (nothing happens when open; throws the port's failure);
  // false first stops the modem layer (a dial in progress is abandoned), then closes.
  void setOpen(bool open);
  bool AutoOpen() const { return true; }

  SerialLine& Line() { return line_; }
  // The modem layer attached to this port registers how to stop it before a close, and
  // when the line has gone away under it.
  std::function<void()> beforeClose;
  // Then, after a loss only, how to tell it that the line is gone.
  std::function<void()> afterLost;

 private:
  // The far end vanished: the line is closed already. Stops the modem layer and raises the
  // failure, which the dispatch point shows once.
  void lineLost(const std::string& reason);

  SerialLine& line_;
  int comNumber_ = 0;
};

// The failure texts of the port.
namespace PortFailures {
inline constexpr const char* ComNumberNotSet =
    "The ComNumber property of the TApdComPort has not been set";
inline constexpr const char* BadId = "ie_BadId - Specified comport doesn't exist";
inline constexpr const char* AlreadyOpen = "ie_Open - device already open";
// The far end of an open port went away (modem unplugged or switched off).
std::string LostText(int comNumber, const std::string& reason);
}  // namespace PortFailures

}  // namespace zonbel
