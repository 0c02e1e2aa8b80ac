// The check that an armed modem still answers, and how a lost modem is reported.
#include <gtest/gtest.h>

#include "tests/comm/ModemRig.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

using Events = std::vector<std::string>;
// 10010 ms. The cases below place an OK one millisecond before and one after it.
constexpr Millis kCmdTimeout = Millis(182 * 55);

// `reply` is what the far end answers to the check's "AT", sent `after` that long; nullopt is
// silence.
struct CheckCase {
  const char* name;
  std::optional<std::string> reply;
  Millis after;
  bool lost;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) { return out << c.name; }

class AliveCheck : public ::testing::TestWithParam<CheckCase> {};

// The rig is armed before the reply is changed, because arming sends an "AT" of its own and would
// otherwise meet the case's silence or garbage.
TEST_P(AliveCheck, OkOrErrorKeepsItArmedSilenceCountsAsLost) {
  const CheckCase& c = GetParam();
  ModemRig rig;
  rig.arm();
  rig.far.atReply = c.reply;
  rig.far.atReplyDelay = c.after;
  rig.modem.ModemCheckAlive();
  EXPECT_EQ(rig.sent(), "AT\r");
  // The extra second takes in the reply that comes at 10011 ms, so the test also sees that a late
  // OK does not undo the loss.
  rig.loop.runFor(kCmdTimeout + 1s);
  EXPECT_EQ(rig.events, c.lost ? Events{"lost Stopped"} : Events{});
  EXPECT_EQ(rig.port.Open(), !c.lost);
  EXPECT_EQ(rig.shown, Events{});
  // A lost modem has its port closed, so the rest holds only for one that was kept.
  if (c.lost) return;
  EXPECT_FALSE(rig.loop.hasPending());  // no time-out left behind
  // Still armed, and rings still count.
  rig.farEndSends("\r\nRING\r\n");
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Events{"ring Armed"});
}

// The reply must be a whole line, in either case of letters: OK inside BROKEN, at the start of
// "OKAY?" or without its line end does not count, nor does ERROR inside "NO ERRORS".
INSTANTIATE_TEST_SUITE_P(
    Replies, AliveCheck,
    ::testing::Values(CheckCase{"Ok", "\r\nOK\r\n", Millis(200), false},
                      CheckCase{"Error", "\r\nERROR\r\n", Millis(200), false},
                      CheckCase{"OkJustInTime", "\r\nok\r\n", kCmdTimeout - Millis(1), false},
                      CheckCase{"Silent", std::nullopt, Millis(0), true},
                      CheckCase{"OnlyGarbage", "\r\nNO\r\n", Millis(200), true},
                      CheckCase{"OkInsideAWord", "\r\nBROKEN\r\n", Millis(200), true},
                      CheckCase{"OkAtTheStartOfALine", "\r\nOKAY?\r\n", Millis(200), true},
                      CheckCase{"ErrorInsideALine", "\r\nNO ERRORS\r\n", Millis(200), true},
                      CheckCase{"OkWithoutItsLineEnd", "\r\nOK", Millis(200), true},
                      CheckCase{"OkTooLate", "\r\nOK\r\n", kCmdTimeout + Millis(1), true}),
    [](const auto& test) { return std::string(test.param.name); });

// The ring comes at 3 s and the OK at 6 s, and the loop then runs to 16010 ms, past the check's
// time-out at 10010 ms. No loss by then means the OK ended the check; the ring alone neither ended
// nor failed it.
TEST(AliveCheck, ARingDuringTheCheckIsReportedAndTheCheckStillWantsItsReply) {
  ModemRig rig;
  rig.arm();
  rig.far.atReply.reset();
  rig.modem.ModemCheckAlive();
  rig.loop.runFor(3s);
  rig.farEndSends("\r\nRING\r\n");
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Events{"ring Armed"});
  rig.loop.runFor(3s);
  rig.farEndSends("\r\nOK\r\n");
  rig.loop.runFor(kCmdTimeout);
  EXPECT_EQ(rig.events, Events{"ring Armed"});
  EXPECT_TRUE(rig.port.Open());
}

// The run goes 100 ms past the check's time-out. A check that outlived the cancel would report the
// modem lost in the middle of the dial.
TEST(AliveCheck, ACancelEndsTheCheckAndTheDialGoesOn) {
  ModemRig rig;
  rig.arm();
  rig.far.atReply.reset();
  rig.modem.ModemCheckAlive();
  rig.modem.ModemCancel();
  rig.modem.ModemDial("5551212");
  rig.loop.runFor(kCmdTimeout + Millis(100));
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
  EXPECT_EQ(rig.events, Events{});
  EXPECT_EQ(rig.sent(), "AT\rATDT5551212\r");
}

TEST(AliveCheck, DoesNothingUnlessArmed) {
  for (ModemState state : {ModemState::Stopped, ModemState::Idle, ModemState::Dialing}) {
    ModemRig rig;
    rig.enter(state);
    rig.modem.ModemCheckAlive();
    rig.loop.runFor(kCmdTimeout + Millis(100));
    EXPECT_EQ(rig.sent(), "") << StateName(state);
    EXPECT_EQ(rig.modem.State(), state);
  }
}

// The loss is the only event, even in Dialing, where no "ended" comes before it. The handler
// already finds the modem Stopped, and the user is shown the port and the reason.
TEST(ModemLost, APulledPlugIsReportedOnceWithTheModemStopped) {
  for (ModemState state : {ModemState::Armed, ModemState::Dialing, ModemState::Idle}) {
    ModemRig rig;
    rig.enter(state);
    rig.wire.pullPlug("the line was hung up or unplugged");
    rig.loop.runFor(1min);
    EXPECT_EQ(rig.events, Events{"lost Stopped"}) << StateName(state);
    EXPECT_EQ(rig.shown, Events{"Lost the modem on COM2: the line was hung up or unplugged"});
  }
}

// Here the dial already has its result, so CONNECT is still reported, ahead of the loss. Both
// handlers see Stopped.
TEST(ModemLost, APlugPulledWhileAConnectedCallIsDroppedEndsTheDialFirst) {
  ModemRig rig;
  rig.enter(ModemState::Connected);
  rig.wire.pullPlug("the line was hung up or unplugged");
  rig.loop.runFor(1min);
  EXPECT_EQ(rig.events, (Events{"ended CONNECT Stopped", "lost Stopped"}));
}

// The loss must wait until the arming has unwound, so the handler notes which side of that point
// it ran on. The arming runs inside `dispatch`, which takes the exception that ends it.
TEST(ModemLost, APlugPulledWhileArmingEndsTheArmingAndIsReportedAfterIt) {
  ModemRig rig;
  rig.far.atReply.reset();
  bool armingEnded = false;
  rig.modem.OnModemLost = [&] { rig.events.push_back(armingEnded ? "lost after" : "lost inside"); };
  rig.loop.dispatch([&] {
    rig.armWhile(2s, [&] { rig.wire.pullPlug("gone"); });
    armingEnded = true;  // not reached: the arming ends quietly
  });
  armingEnded = true;
  rig.loop.runFor(1s);
  EXPECT_EQ(rig.events, Events{"lost after"});
  EXPECT_FALSE(rig.modem.ArmingReplied());
}

// Both armings leave the modem armed, so the state cannot tell them apart. The second one meets
// silence and ends at the time-out.
TEST(ModemLost, ArmingRepliedTellsAReplyFromTheCommandTimeOut) {
  ModemRig rig;
  rig.arm();
  EXPECT_TRUE(rig.modem.ArmingReplied());
  rig.modem.ModemCancel();
  rig.far.atReply.reset();
  rig.arm();
  EXPECT_FALSE(rig.modem.ArmingReplied());
}

}  // namespace
}  // namespace zonbel::test
