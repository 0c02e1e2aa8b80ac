// Which replies the modem layer looks for in which state, and what each one does.
#include <gtest/gtest.h>

#include "tests/comm/ModemRig.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

using Events = std::vector<std::string>;

// `after` and `events` are read one second after the reply came in.
struct ReplyCase {
  ModemState state;
  const char* reply;
  ModemState after;
  Events events;
  const char* sent;  // what goes to the modem because of the reply
};

std::ostream& operator<<(std::ostream& out, const ReplyCase& c) {
  return out << StateName(c.state) << " + \"" << c.reply << "\"";
}

class ReplyInState : public ::testing::TestWithParam<ReplyCase> {};

// One second is enough for the slower reactions too: the delayed cancel after BUSY and the 440 ms
// that DTR stays down after CONNECT.
TEST_P(ReplyInState, LeadsTo) {
  const ReplyCase& c = GetParam();
  ModemRig rig;
  rig.enter(c.state);
  rig.farEndSends(std::string("\r\n") + c.reply + "\r\n");
  rig.loop.runFor(1s);
  // The states are compared by name so that a failure prints words.
  EXPECT_EQ(StateName(rig.modem.State()), StateName(c.after));
  EXPECT_EQ(rig.events, c.events);
  EXPECT_EQ(rig.sent(), c.sent);
  EXPECT_EQ(rig.shown, Events{});
}

constexpr ModemState S = ModemState::Stopped, I = ModemState::Idle, A = ModemState::Armed,
                     D = ModemState::Dialing;

const char* const kAllReplies[] = {"OK",         "ERROR",       "RING",  "BUSY", "CONNECT",
                                   "VOICE",      "NO CARRIER",  "NO DIALTONE", "garbage"};

// Every reply must leave the state as it was, raise nothing and send nothing. The instances below
// run this for Stopped and Idle, 18 cases in all.
std::vector<ReplyCase> NothingLookedFor(ModemState state) {
  std::vector<ReplyCase> cases;
  for (const char* reply : kAllReplies) cases.push_back({state, reply, state, {}, ""});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Stopped, ReplyInState, ::testing::ValuesIn(NothingLookedFor(S)),
                         PrintedName());
INSTANTIATE_TEST_SUITE_P(Idle, ReplyInState, ::testing::ValuesIn(NothingLookedFor(I)),
                         PrintedName());

// An armed modem listens for RING alone, in either case of letters. Replies that would end a dial
// are ignored.
INSTANTIATE_TEST_SUITE_P(
    Armed, ReplyInState,
    ::testing::Values(ReplyCase{A, "RING", A, {"ring Armed"}, ""},
                      ReplyCase{A, "ring", A, {"ring Armed"}, ""},
                      ReplyCase{A, "OK", A, {}, ""}, ReplyCase{A, "ERROR", A, {}, ""},
                      ReplyCase{A, "BUSY", A, {}, ""}, ReplyCase{A, "CONNECT", A, {}, ""},
                      ReplyCase{A, "NO CARRIER", A, {}, ""}, ReplyCase{A, "garbage", A, {}, ""}),
    PrintedName());

// BUSY is the one reply answered with a cancel, the lone carriage return. The event carries the
// fixed upper-case text and not what was received: "CONNECT 9600" gives "CONNECT" and "No Answer"
// gives "NO ANSWER". OK and RING do not end a dial.
INSTANTIATE_TEST_SUITE_P(
    Dialing, ReplyInState,
    ::testing::Values(ReplyCase{D, "BUSY", I, {"busy Idle"}, "\r"},
                      ReplyCase{D, "busy", I, {"busy Idle"}, "\r"},
                      ReplyCase{D, "CONNECT 9600", I, {"ended CONNECT Idle"}, ""},
                      ReplyCase{D, "VOICE", I, {"ended VOICE Idle"}, ""},
                      ReplyCase{D, "NO CARRIER", I, {"ended NO CARRIER Idle"}, ""},
                      ReplyCase{D, "No Answer", I, {"ended NO ANSWER Idle"}, ""},
                      ReplyCase{D, "No Dialtone", I, {"ended NO DIALTONE Idle"}, ""},
                      ReplyCase{D, "ERROR", I, {"ended ERROR Idle"}, ""},
                      ReplyCase{D, "OK", D, {}, ""}, ReplyCase{D, "RING", D, {}, ""},
                      ReplyCase{D, "garbage", D, {}, ""}),
    PrintedName());

// A connection is not kept: DTR is dropped to hang up, and the dial ends only once DTR is up
// again. Connected is the state in between.
TEST(ModemReplies, ConnectDropsTheCallWithDtrThenEndsTheDialIdle) {
  ModemRig rig;
  rig.enter(ModemState::Dialing);
  Millis connectAt = rig.loop.now();
  rig.farEndSends("\r\nCONNECT 2400\r\n");
  rig.loop.runPending();
  EXPECT_EQ(rig.modem.State(), ModemState::Connected);
  // Whatever the modem says while DTR is down is no reply to anything.
  for (const char* reply : kAllReplies) rig.farEndSends(std::string("\r\n") + reply + "\r\n");
  // DTR is held down for 440 ms, so this stops one millisecond short of the end. The replies sent
  // meanwhile have all been read and must have changed nothing.
  rig.loop.runFor(Millis(439));
  EXPECT_EQ(rig.modem.State(), ModemState::Connected);
  EXPECT_EQ(rig.events, Events{});
  rig.loop.runFor(1s);
  EXPECT_EQ(rig.events, Events{"ended CONNECT Idle"});
  ASSERT_EQ(rig.wire.dtrChanges().size(), 2u);
  EXPECT_FALSE(rig.wire.dtrChanges()[0].raised);
  EXPECT_EQ(rig.wire.dtrChanges()[0].at, connectAt);
  EXPECT_TRUE(rig.wire.dtrChanges()[1].raised);
  EXPECT_EQ(rig.wire.dtrChanges()[1].at - connectAt, Millis(8 * 55));  // DTRDropHold
  EXPECT_EQ(rig.sent(), "");  // hung up by DTR, no command
  // Idle again: a new dial goes out.
  rig.modem.ModemDial("1");
  EXPECT_EQ(rig.sent(), "ATDT1\r");
}

// The stop comes at 100 ms of the 440 ms hold. DTR must not be left down, and the dial's "ended
// CONNECT" must not follow from a stopped modem.
TEST(ModemReplies, StoppingWhileDtrIsDownRaisesItAgainAndReportsNothing) {
  ModemRig rig;
  rig.enter(ModemState::Dialing);
  rig.farEndSends("\r\nCONNECT\r\n");
  rig.loop.runFor(Millis(100));
  rig.modem.ModemStop();
  rig.loop.runFor(1s);
  ASSERT_EQ(rig.wire.dtrChanges().size(), 2u);
  EXPECT_TRUE(rig.wire.dtrChanges()[1].raised);
  EXPECT_EQ(rig.events, Events{});
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
}

// The dial's time-out falls within the 31 s. The replies sent afterwards would each have ended a
// dial; the missing DTR change shows that the late CONNECT does not even start a hang-up.
TEST(ModemReplies, AReplyAfterTheDialTimeOutIsNoReplyToAnything) {
  ModemRig rig;
  rig.enter(ModemState::Dialing);
  rig.loop.runFor(31s);
  ASSERT_EQ(rig.events, Events{"timeout Idle"});
  for (const char* reply : {"NO ANSWER", "NO CARRIER", "BUSY", "CONNECT", "ERROR"})
    rig.farEndSends(std::string("\r\n") + reply + "\r\n");
  rig.loop.runFor(1s);
  EXPECT_EQ(rig.events, Events{"timeout Idle"});
  EXPECT_TRUE(rig.wire.dtrChanges().empty());
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
}

// Arming ends on "OK" or "ERROR" as soon as it comes, otherwise only at CmdTimeout.
struct ArmingCase {
  const char* reply;
  Millis took;
};

// The carriage returns and line feeds are taken out of a copy so that the case prints on one line.
std::ostream& operator<<(std::ostream& out, const ArmingCase& c) {
  std::string reply = c.reply;
  std::erase_if(reply, [](char ch) { return ch == '\r' || ch == '\n'; });
  return out << reply << " ends it at " << c.took.count() << " ms";
}

class ReplyWhileArming : public ::testing::TestWithParam<ArmingCase> {};

// The reply comes at 300 ms, so a reply that ends the wait gives 300 and any other the full 10010.
// The modem is armed either way. The extra second shows that a ring received during the arming is
// not reported later.
TEST_P(ReplyWhileArming, EndsTheWaitOrNot) {
  ModemRig rig;
  rig.far.atReply.reset();
  Millis took = rig.armWhile(Millis(300), [&] { rig.farEndSends(GetParam().reply); });
  EXPECT_EQ(took, GetParam().took) << GetParam().reply;
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  rig.loop.runFor(1s);
  EXPECT_EQ(rig.events, Events{});
}

// The replies that matter to an armed or dialing modem do not shorten the wait; only the two
// answers to a command do.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyWhileArming,
    ::testing::Values(ArmingCase{"\r\nOK\r\n", Millis(300)}, ArmingCase{"\r\nok\r\n", Millis(300)},
                      ArmingCase{"\r\nERROR\r\n", Millis(300)},
                      ArmingCase{"\r\nRING\r\n", Millis(10010)},
                      ArmingCase{"\r\nBUSY\r\n", Millis(10010)},
                      ArmingCase{"\r\nCONNECT\r\n", Millis(10010)}),
    PrintedName());

// The OK ends the wait, and what follows it in the same read already belongs to the armed state.
// The ring is therefore kept and reported, but only after the caller has its return; the flag
// tells the two moments apart.
TEST(ModemReplies, ARingThatFollowsTheOkInOneReadIsReportedOnceTheArmingReturned) {
  ModemRig rig;
  rig.far.atReply = "\r\nOK\r\nRING\r\n";
  bool returned = false;
  rig.modem.OnModemRing = [&] {
    rig.events.push_back(std::string("ring ") + StateName(rig.modem.State()) +
                         (returned ? " after the arming" : " inside the arming"));
  };
  rig.modem.ModemArmAnswer(99);
  returned = true;
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Events{"ring Armed after the arming"});
}

// Three pieces fall into three states: "RIN" in Idle, "G" and "RI" during the arming, "NG" once
// armed. Text kept from one state to the next would join them into a ring. The whole RING at the
// end shows that the search itself still works, even without a line end.
TEST(ModemReplies, OnlyDataReceivedSinceTheStateWasEnteredCounts) {
  ModemRig rig;
  rig.far.atReply.reset();
  rig.modem.ModemStart();
  rig.farEndSends("\r\nRIN");
  rig.loop.runPending();
  // Half a ring before the arming, the other half after its time-out: no ring.
  rig.armWhile(Millis(100), [&] { rig.farEndSends("G\r\nRI"); });
  rig.farEndSends("NG\r\n");
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Events{});
  rig.farEndSends("RING");
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Events{"ring Armed"});
}

// The ring is put together from five reads in mixed case and counts once. The cancel is needed
// because an armed modem refuses to dial. NO DIALTONE then comes byte by byte, and its beginning
// must not be taken for another reply.
TEST(ModemReplies, RepliesSplitAcrossReadsAreFound) {
  ModemRig rig;
  rig.enter(ModemState::Armed);
  for (const char* piece : {"\r\nR", "i", "N", "g\r", "\n"}) rig.farEndSends(piece);
  rig.loop.runPending();
  rig.modem.ModemCancel();
  rig.modem.ModemDial("1");
  for (char byte : std::string("\r\nNO DIALTONE\r\n")) rig.farEndSends(std::string(1, byte));
  rig.loop.runPending();
  EXPECT_EQ(rig.events, (Events{"ring Armed", "ended NO DIALTONE Idle"}));
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
}

// The matching goes on behind each ring found, so one read can raise several events. The last one
// has no line end and counts at once.
TEST(ModemReplies, SeveralRingsInOneReadAreEachReported) {
  ModemRig rig;
  rig.enter(ModemState::Armed);
  rig.farEndSends("\r\nRING\r\n\r\nRING\r\nRING");
  rig.loop.runPending();
  EXPECT_EQ(rig.events, (Events{"ring Armed", "ring Armed", "ring Armed"}));
}

// The echoed "AT" comes ahead of the OK and must not hide it: the arming ends at time 0, without
// waiting. The last carriage return sent is the cancel after BUSY.
TEST(ModemReplies, AnEchoingModemIsUnderstood) {
  ModemRig rig;
  rig.far.echo = true;
  rig.far.dialReply = "\r\nBUSY\r\n";
  rig.modem.ModemArmAnswer(99);
  EXPECT_EQ(rig.loop.now(), Millis(0));
  rig.modem.ModemCancel();
  rig.modem.ModemDial("5551212");
  rig.loop.runFor(1s);
  EXPECT_EQ(rig.events, Events{"busy Idle"});
  EXPECT_EQ(rig.sent(), "AT\rATDT5551212\r\r");
}

TEST(ModemReplies, TheEchoOfWhatWasSentIsPartOfTheData) {
  // A real modem echoes the dial command; a reply text inside it counts like any other.
  ModemRig rig;
  rig.far.echo = true;
  rig.enter(ModemState::Idle);
  rig.modem.ModemDial("1ERROR");
  rig.loop.runFor(1min);
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
  EXPECT_EQ(rig.events, Events{"ended ERROR Idle"});
  EXPECT_EQ(rig.sent(), "ATDT1ERROR\r");
}

// The count starts again when more than 10010 ms pass between two rings. The second ring, after
// 10009 ms, makes two; the third, after 10011 ms, is one again, or "ATA" would go out there. Two
// more at 5 s reach three and the call is answered.
TEST(ModemReplies, TheArmedRingCountAnswersWhenItRunsOutAndStartsAgainAfterAQuietSpell) {
  ModemRig rig;
  rig.arm(3);
  auto ringAt = [&](Millis after) {
    rig.loop.runFor(after);
    rig.farEndSends("\r\nRING\r\n");
    rig.loop.runPending();
  };
  ringAt(Millis(0));
  ringAt(Millis(10009));
  ringAt(Millis(10011));  // the count started again: this is the first of three once more
  ringAt(5s);
  EXPECT_EQ(rig.sent(), "");
  ringAt(5s);
  EXPECT_EQ(rig.sent(), "ATA\r");
  EXPECT_EQ(rig.events.size(), 5u);
  // The ring that completes the count is reported while the modem is still armed; the answer then
  // leaves it Idle, where the next ring raises nothing.
  EXPECT_EQ(rig.events.back(), "ring Armed");
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
  ringAt(Millis(100));
  EXPECT_EQ(rig.events.size(), 5u);
}

// The gaps of 6 s and 9 s both stay below the 10010 ms that restart the count, so it would run on
// through all 500 rings. That none of them is answered is therefore due to kReportRingsOnly, not
// to a restart.
TEST(ModemReplies, ArmedToReportRingsOnlyNoNumberOfRingsAnswers) {
  ModemRig rig;
  rig.arm(ApdModem::kReportRingsOnly);
  for (int ring = 0; ring < 500; ++ring) {
    rig.loop.runFor(ring % 5 == 4 ? 9s : 6s);  // calls of five rings, each close to the last
    rig.farEndSends("\r\nRING\r\n");
    rig.loop.runPending();
  }
  EXPECT_EQ(rig.sent(), "");
  EXPECT_EQ(rig.events.size(), 500u);
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
}

}  // namespace
}  // namespace zonbel::test
