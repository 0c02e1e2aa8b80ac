// The serial line and the modem on the windowless program's loop (epoll), over a pty that the
// test plays: arming, a ring, a dial's bytes, and the far end going away, in real time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "comm/TermiosSerialLine.h"
#include "components/OneShotTimer.h"
#include "components/PosixEventLoop.h"
#include "tests/comm/ModemRig.h"
#include "tests/comm/TestPty.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

using Texts = std::vector<std::string>;

struct PosixLine : ::testing::Test {
  static constexpr int kPort = 5;
  PosixLine() {
    RecordModemEvents(modem, events);
    loop.setExceptionDisplay([this](const std::exception& e) { shown.emplace_back(e.what()); });
    port.setComNumber(kPort);
    pty.linkAs(folder.path(), kPort);
    pty.onReceived = [this](std::string_view bytes) {
      if (bytes == "AT\r") pty.send("AT\r\r\nOK\r\n");
    };
  }
  // True when `done` held before `limit` ran out.
  bool waitFor(const std::function<bool()>& done, Millis limit = Millis(5000)) {
    bool late = false;
    OneShotTimer deadline(loop, "test deadline");
    deadline.start(limit, [&] { late = true; });
    loop.runUntil([&] { return late || done(); });
    return done();
  }

  PosixEventLoop loop;
  TempDir folder{"zonbel-comm"};
  TestPty pty{loop};
  TermiosSerialLine line{loop, folder.path().string()};
  ApdComPort port{line};
  ApdModem modem{loop, port};
  Texts events, shown;
};

TEST_F(PosixLine, ArmsRingsDialsAndLosesTheModemOnce) {
  modem.ModemArmAnswer(99);
  ASSERT_EQ(modem.State(), ModemState::Armed);
  pty.send("\r\nRING\r\n");
  ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
  EXPECT_EQ(events, Texts{"ring Armed"});
  pty.received.clear();
  modem.ModemCancel();
  modem.ModemDial("5551212");
  ASSERT_TRUE(waitFor([&] { return pty.received.size() >= 12; }));
  EXPECT_EQ(pty.received, "ATDT5551212\r");
  pty.closeFarEnd();
  ASSERT_TRUE(waitFor([&] { return !shown.empty(); }));
  waitFor([] { return false; }, Millis(100));  // no second report meanwhile
  EXPECT_EQ(shown, Texts{"Lost the modem on COM5: the line was hung up or unplugged"});
  EXPECT_FALSE(port.Open());
}

}  // namespace
}  // namespace zonbel::test
