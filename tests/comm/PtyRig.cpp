#include "tests/comm/PtyRig.h"

#include "components/Errors.h"
#include "tests/comm/ModemRig.h"

namespace zonbel::test {

PtyRig::PtyRig() {
  port.setComNumber(kPort);
  loop.setExceptionDisplay([this](const std::exception& e) { shown.push_back(e.what()); });
  auto record = [this](const char* name) {
    return [this, name] { events.push_back(std::string(name) + " " + StateName(modem.State())); };
  };
  modem.OnModemRing = record("ring");
  modem.OnModemBusy = record("busy");
  modem.OnDialTimedOut = record("timeout");
}

std::string PtyRig::openFailure() {
  try {
    port.setOpen(true);
  } catch (const ProgramError& failure) {
    return failure.what();
  }
  return "";
}

}  // namespace zonbel::test
