// The real serial line and the modem against the modem simulator, in real time.
#include <gtest/gtest.h>

#include "tests/comm/ModemRig.h"
#include "tests/support/ModemSimProcess.h"
#include "tests/support/ProcessUsage.h"
#include "tests/comm/PtyRig.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

using Texts = std::vector<std::string>;

// The simulator is built on the rig's loop. A test holds it in a local, which is destroyed before
// the fixture's rig.
struct WithModemSim : ::testing::Test {
  // The simulator's dial outcome and how long the modem takes to give it.
  std::unique_ptr<ModemSimProcess> start(const QStringList& options = {}) {
    auto sim = std::make_unique<ModemSimProcess>(
        rig.loop, rig.folder.path() / ("COM" + std::to_string(PtyRig::kPort)), options);
    // EXPECT is used because gtest's ASSERT needs a function returning void; a test goes on with a
    // simulator that failed to start.
    EXPECT_TRUE(sim->started());
    return sim;
  }
  // A failing ASSERT here leaves only this helper, and the calling test carries on.
  void armAndCancel() {
    rig.modem.ModemArmAnswer(99);
    ASSERT_EQ(rig.modem.State(), ModemState::Armed);
    rig.modem.ModemCancel();
  }
  PtyRig rig;
};

TEST_F(WithModemSim, ArmsOnItsOkAndReportsItsRings) {
  auto sim = start();
  auto begin = std::chrono::steady_clock::now();
  rig.modem.ModemArmAnswer(99);
  // A modem that never answers also ends up Armed, after the 10010 ms of CmdTimeout. The short
  // time is therefore what shows that the simulator's OK was heard.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  EXPECT_TRUE(sim->waitForEvent("RX", "\"AT\\r\""));
  sim->command("ring");
  ASSERT_TRUE(rig.waitFor([&] { return !rig.events.empty(); }));
  EXPECT_EQ(rig.events, Texts{"ring Armed"});
}

TEST_F(WithModemSim, ABusyDialIsCancelledAndReported) {
  auto sim = start({"--dial", "busy", "--dial-delay-ms", "200"});
  armAndCancel();
  rig.modem.ModemDial("853-1212,,,999");
  EXPECT_TRUE(sim->waitForEvent("DIAL", "853-1212,,,999"));
  ASSERT_TRUE(rig.waitFor([&] { return !rig.events.empty(); }));
  EXPECT_EQ(rig.events, Texts{"busy Idle"});
  // The lone carriage return is the cancel that follows the busy reply.
  EXPECT_TRUE(sim->waitForEvent("RX", "\"\\r\""));
}

TEST_F(WithModemSim, SetupDuringADialAbandonsItBeforeThePortCloses) {
  auto sim = start({"--dial", "silence"});
  armAndCancel();
  rig.modem.ModemDial("5551212");
  ASSERT_TRUE(sim->waitForEvent("DIAL", "5551212"));
  rig.port.setOpen(false);
  EXPECT_TRUE(sim->waitForEvent("CANCEL"));
  // The line is a byte stream: however its bytes came in chunks, "AT", the dial and one
  // cancel make three carriage returns.
  std::string received;
  // The event detail spells a carriage return as a backslash and an "r", so the search looks for
  // those two characters and steps over both. "AT\r", "ATDT5551212\r" and "\r" joined give 3,
  // wherever the chunks were cut.
  for (const SimEvent& chunk : sim->events("RX")) received += chunk.detail;
  std::size_t returns = 0;
  for (std::size_t at = received.find("\\r"); at != std::string::npos; at = received.find("\\r", at + 2))
    ++returns;
  EXPECT_EQ(returns, 3u) << received;
}

TEST_F(WithModemSim, AModemThatGoesAwayIsShownOnceAndTheProcessStaysIdle) {
  auto sim = start();
  rig.modem.ModemArmAnswer(99);
  sim->command("close");
  ASSERT_TRUE(rig.waitFor([&] { return !rig.shown.empty(); }));
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
  // Measured only after the loss has been shown, so that starting and arming do not count. A loop
  // that kept waking for the dead line would use far more than 200 ms of processor time in these 2
  // seconds.
  ProcessUsage before = UsageNow();
  RunFor(rig.loop, 2s);
  EXPECT_LT(UsageNow().cpu - before.cpu, std::chrono::milliseconds(200));
  EXPECT_EQ(rig.shown, Texts{"Lost the modem on COM5: the line was hung up or unplugged"});
}

TEST_F(WithModemSim, AModemPluggedInAgainOpensThroughTheSameLink) {
  auto sim = start();
  rig.modem.ModemArmAnswer(99);
  sim->command("close");
  ASSERT_TRUE(rig.waitFor([&] { return !rig.shown.empty(); }));
  EXPECT_EQ(rig.openFailure(), "ie_BadId - Specified comport doesn't exist");
  sim->command("plug");
  ASSERT_TRUE(sim->waitForEvent("PLUG"));
  rig.modem.ModemArmAnswer(99);
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  // at(0) throws on an empty list; the wait for "PLUG" above guarantees an entry.
  EXPECT_EQ(rig.line.devicePath(PtyRig::kPort), sim->events("PLUG").at(0).detail);
  EXPECT_TRUE(sim->waitForEvent("CMD", "AT"));
  sim->command("ring");
  // The loss has already recorded "lost Stopped", so waiting for a non-empty list would end at
  // once, before the ring.
  ASSERT_TRUE(rig.waitFor([&] { return rig.events.size() >= 2; }));
  EXPECT_EQ(rig.events, (Texts{"lost Stopped", "ring Armed"}));
}

}  // namespace
}  // namespace zonbel::test
