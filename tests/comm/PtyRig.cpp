#include "tests/comm/PtyRig.h"

#include "components/Errors.h"
#include "tests/comm/ModemRig.h"

namespace zonbel::test {

PtyRig::PtyRig() {
  port.setComNumber(kPort);
  loop.setExceptionDisplay([this](const std::exception& e) { shown.push_back(e.what()); });
  RecordModemEvents(modem, events);
}

std::string OpenFailureOf(ApdComPort& port) {
  try {
    port.setOpen(true);
  } catch (const ProgramError& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace zonbel::test
