/*
 * Collects exceptions shown by the loop and the modem's events in vectors a test can inspect.
 */
#include "tests/comm/PtyRig.h"

#include "tests/comm/ModemRig.h"

namespace zonbel::test {

PtyRig::PtyRig() {
  port.setComNumber(kPort);
  loop.setExceptionDisplay([this](const std::exception& e) { shown.push_back(e.what()); });
  RecordModemEvents(modem, events);
}

}  // namespace zonbel::test
