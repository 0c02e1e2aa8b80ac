// Every time-out and pause of the modem layer, to the millisecond of virtual time.
#include <gtest/gtest.h>

#include "tests/comm/ModemRig.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

using Events = std::vector<std::string>;
using Times = std::vector<Millis>;

TEST(ModemTiming, ASilentModemEndsTheArmingAfterCmdTimeout) {
  ModemRig rig;
  rig.far.atReply.reset();
  bool stillArmingJustBefore = false;
  // The step runs at 10009 ms, the last millisecond before CmdTimeout, and finds the modem still
  // arming. One millisecond later the wait gives up, and the modem counts as Armed although no OK
  // came.
  Millis took = rig.armWhile(Millis(10009), [&] {
    stillArmingJustBefore = rig.modem.State() == ModemState::Arming;
  });
  EXPECT_TRUE(stillArmingJustBefore);
  EXPECT_EQ(took, Millis(10010));
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  EXPECT_EQ(rig.sent(), "AT\r");
}

TEST(ModemTiming, TheDialTimeOutCancelsThenReportsWithThePausesAround) {
  ModemRig rig;
  rig.enter(ModemState::Idle);
  rig.modem.ModemDial("5551212");
  // DialTimeout is 29700 ms, so this stops one millisecond short of it, with nothing but the dial
  // command sent.
  rig.loop.runFor(Millis(29699));
  EXPECT_EQ(rig.sent(), "ATDT5551212\r");
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
  rig.loop.runFor(Millis(1));  // 29700: DialTimeout is up; first twice DelayFactor
  // Twice DelayFactor is 220 ms, so 219 is the last moment before the cancel's carriage return.
  // One more DelayFactor after it puts the event at 29700 + 220 + 110 = 30030.
  rig.loop.runFor(Millis(219));
  EXPECT_EQ(rig.sent(), "ATDT5551212\r");
  rig.loop.runFor(Millis(1));  // 29920: DialCancel
  EXPECT_EQ(rig.sent(), "ATDT5551212\r\r");
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
  rig.loop.runFor(Millis(109));
  EXPECT_EQ(rig.events, Events{});
  rig.loop.runFor(Millis(1));  // 30030: then DelayFactor, then the event
  EXPECT_EQ(rig.events, Events{"timeout Idle"});
  EXPECT_EQ(rig.sentTimes(Millis(0)).back(), Millis(29920));
}

TEST(ModemTiming, ABusyReplyCancelsThenReportsWithThePausesAround) {
  ModemRig rig;
  rig.far.dialReply = "\r\nBUSY\r\n";
  rig.far.dialReplyDelay = 4s;
  rig.enter(ModemState::Idle);
  rig.modem.ModemDial("5551212");
  // The reply comes at 4000, the cancel goes out 220 ms later at 4220, and the event follows 110
  // ms after that at 4330. This stops at 4329, with the cancel sent but the dial not yet reported.
  rig.loop.runFor(Millis(4329));
  EXPECT_EQ(rig.events, Events{});
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
  rig.loop.runFor(Millis(1));
  EXPECT_EQ(rig.events, Events{"busy Idle"});
  EXPECT_EQ(rig.sent(), "ATDT5551212\r\r");
  EXPECT_EQ(rig.sentTimes(Millis(0)).back(), Millis(4220));
  // The dial time-out is over with the dial: nothing more is sent or reported.
  rig.loop.runFor(1min);
  EXPECT_EQ(rig.events, Events{"busy Idle"});
  EXPECT_EQ(rig.sent(), "ATDT5551212\r\r");
}

TEST(ModemTiming, EachTildePausesTildeDelayAndTheRestGoesOutBackToBack) {
  ModemRig rig;
  rig.enter(ModemState::Idle);
  // "ATDT1" goes out at 0. One tilde puts "2" at 495, and two more put "3" and the closing
  // carriage return at 495 + 2 * 495 = 1485.
  rig.modem.ModemDial("1~2~~3");
  rig.loop.runFor(2s);
  EXPECT_EQ(rig.sent(), "ATDT123\r");
  Times atdt1(5, Millis(0));
  Times expected = atdt1;
  expected.push_back(Millis(495));
  expected.push_back(Millis(1485));
  expected.push_back(Millis(1485));
  EXPECT_EQ(rig.sentTimes(Millis(0)), expected);
}

TEST(ModemTiming, TheDialTimeOutCountsFromTheMomentTheDialCommandGoesOut) {
  // A cancel of a dial leaves DelayFactor of quiet; the next dial command waits for it.
  ModemRig rig;
  rig.enter(ModemState::Dialing);
  Millis start = rig.loop.now();
  rig.modem.ModemCancel();
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
  rig.modem.ModemDial("7");
  // The dial goes out at 110, so its time-out is due at 110 + 29700 = 29810. Counted from the
  // ModemDial call it would be up at 29700, and the cancel at 29920 would come too early.
  rig.loop.runFor(Millis(29700 + 109));
  EXPECT_EQ(rig.sent(), "\rATDT7\r");
  EXPECT_EQ(rig.sentTimes(start), (Times{Millis(0), Millis(110), Millis(110), Millis(110),
                                         Millis(110), Millis(110), Millis(110)}));
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
  rig.loop.runFor(Millis(1));
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);  // the cancel sequence of the time-out
  // The 330 ms are the 220 before the cancel and the 110 after it. The events then hold the
  // time-out alone, so the dial that was cancelled by hand reported nothing.
  rig.loop.runFor(Millis(330));
  EXPECT_EQ(rig.events, Events{"timeout Idle"});
}

TEST(ModemTiming, CmdTimeoutCountsFromTheMomentATGoesOut) {
  ModemRig rig;
  rig.far.atReply.reset();
  rig.enter(ModemState::Dialing);
  Millis start = rig.loop.now();
  rig.modem.ModemCancel();
  rig.modem.ModemArmAnswer(99);
  // ModemArmAnswer itself waits out the 110 ms of quiet left by the cancel, and only then starts
  // the 10010 ms for the reply.
  EXPECT_EQ(rig.loop.now() - start, Millis(110 + 10010));
  EXPECT_EQ(rig.sent(), "\rAT\r");
  EXPECT_EQ(rig.sentTimes(start), (Times{Millis(0), Millis(110), Millis(110), Millis(110)}));
}

TEST(ModemTiming, NoTimerIsLeftRunningWhileArmedAndQuiet) {
  ModemRig rig;
  rig.arm();
  EXPECT_FALSE(rig.loop.hasPending()) << rig.loop.describePending();
  // The ring comes without a line end. RingWaitTimeout is 10010 ms, so after running that long a
  // wait begun by the ring must be over too.
  rig.farEndSends("RING");
  rig.loop.runFor(Millis(10010));
  EXPECT_FALSE(rig.loop.hasPending()) << rig.loop.describePending();
}

}  // namespace
}  // namespace zonbel::test
