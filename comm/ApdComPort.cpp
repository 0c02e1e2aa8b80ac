/*
 * Opens and closes a serial line by its COM number and passes its loss to the modem layer through
 * two hooks.
 */
#include "comm/ApdComPort.h"

#include "components/Errors.h"

namespace zonbel {

std::string PortFailures::LostText(int comNumber, const std::string& reason) {
  return "Lost the modem on COM" + std::to_string(comNumber) + ": " + reason;
}

ApdComPort::ApdComPort(SerialLine& line) : line_(line) {
  line_.onLost = [this](const std::string& reason) { lineLost(reason); };
}

ApdComPort::~ApdComPort() {
  // The callback holds this object's address, and the line is only referenced, so it may live on.
  line_.onLost = nullptr;
  try {
    setOpen(false);
  } catch (...) {
    // closing at the end of the program has no one left to tell
  }
}

bool ApdComPort::Open() const { return line_.isOpen(); }

void ApdComPort::setOpen(bool open) {
  if (open == Open()) return;
  if (!open) {
    if (beforeClose) beforeClose();
    line_.close();
    return;
  }
  if (comNumber_ == 0) throw ProgramError(PortFailures::ComNumberNotSet);
  line_.open(comNumber_);
}

void ApdComPort::lineLost(const std::string& reason) {
  // The stop must come first, as it records the cut call that ApdModem's afterLost reads.
  if (beforeClose) beforeClose();
  if (afterLost) afterLost();
  throw ProgramError(PortFailures::LostText(comNumber_, reason));
}

}  // namespace zonbel
