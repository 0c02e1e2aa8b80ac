#pragma once
// The real serial line and the modem on the Qt loop, over a pseudo-terminal that the test
// plays (or the modem simulator), linked as COMn in a program folder of the test's own: a
// test never falls back to a real /dev/ttyS*.
#include <string>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/comm/ModemRig.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {

struct PtyRig {
  static constexpr int kPort = 5;

  PtyRig();

  bool waitFor(const std::function<bool()>& done, Millis limit = kDeadline) {
    return WaitFor(loop, done, limit);
  }
  // The failure text that opening the rig's port gives, or "".
  std::string openFailure() { return OpenFailureOf(port); }

  QtEventLoop loop;
  TempDir folder{"zonbel-comm"};
  TermiosSerialLine line{loop, folder.path().string()};
  ApdComPort port{line};
  ApdModem modem{loop, port};
  std::vector<std::string> events;
  std::vector<std::string> shown;
};

}  // namespace zonbel::test
