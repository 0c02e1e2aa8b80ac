// The five modem operations: what each sends, the state it leaves, and every failure text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "components/Errors.h"
#include "tests/comm/ModemRig.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

using Events = std::vector<std::string>;

// The failure text an operation throws, or "" when it throws none.
std::string FailureOf(const std::function<void()>& operation) {
  // Only ProgramError is turned into a text; an exception of an unrelated type goes on to the test
  // itself.
  try {
    operation();
  } catch (const ProgramError& failure) {
    return failure.what();
  }
  return "";
}

// The order must match `kOpNames` below, which is indexed by the enumerator's value: Cancel is 1
// and prints the second name.
enum class Op { ArmAnswer, Cancel, Dial };

// An empty `failure` means that the operation must succeed.
struct FailureCase {
  ModemState state;
  Op op;
  const char* failure;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
  static constexpr const char* kOpNames[] = {"ArmAnswer", "Cancel", "Dial"};
  return out << StateName(c.state) << " " << kOpNames[static_cast<int>(c.op)];
}

class OperationInState : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OperationInState, FailsWith) {
  const FailureCase& c = GetParam();
  ModemRig rig;
  rig.enter(c.state);
  // The operation's text is compared even when it is empty, so an unexpected failure in an allowed
  // state shows up with its own words.
  std::string failure = FailureOf([&] {
    switch (c.op) {
      case Op::ArmAnswer: rig.modem.ModemArmAnswer(99); break;
      case Op::Cancel: rig.modem.ModemCancel(); break;
      case Op::Dial: rig.modem.ModemDial("5551212"); break;
    }
  });
  EXPECT_EQ(failure, c.failure);
}

constexpr const char* kBusy = "Modem is busy elsewhere";
constexpr const char* kNotDialing = "Modem is not currently dialing";
constexpr ModemState S = ModemState::Stopped, I = ModemState::Idle, A = ModemState::Armed,
                     D = ModemState::Dialing, C = ModemState::Connected;

// All five states with all three operations, 15 cases. Arming and dialing are allowed only from
// Stopped and Idle, cancelling only from Armed and Dialing. A Connected modem refuses all three.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationInState,
    ::testing::Values(
        FailureCase{S, Op::ArmAnswer, ""}, FailureCase{I, Op::ArmAnswer, ""},
        FailureCase{A, Op::ArmAnswer, kBusy}, FailureCase{D, Op::ArmAnswer, kBusy},
        FailureCase{C, Op::ArmAnswer, kBusy},
        FailureCase{S, Op::Cancel, kNotDialing}, FailureCase{I, Op::Cancel, kNotDialing},
        FailureCase{A, Op::Cancel, ""}, FailureCase{D, Op::Cancel, ""},
        FailureCase{C, Op::Cancel, kNotDialing},
        FailureCase{S, Op::Dial, ""}, FailureCase{I, Op::Dial, ""},
        FailureCase{A, Op::Dial, kBusy}, FailureCase{D, Op::Dial, kBusy},
        FailureCase{C, Op::Dial, kBusy}),
    PrintedName());

// With no reply to the "AT" the arming is still waiting when the three calls come at 1 s. Cancel
// works on an armed modem but not on one that is still arming. The lone "AT" at the end shows that
// the refused calls wrote nothing.
TEST(ModemOperations, WhileArmingEveryOtherOperationFails) {
  ModemRig rig;
  rig.far.atReply.reset();
  std::vector<std::string> failures;
  rig.armWhile(1s, [&] {
    failures.push_back(FailureOf([&] { rig.modem.ModemArmAnswer(99); }));
    failures.push_back(FailureOf([&] { rig.modem.ModemCancel(); }));
    failures.push_back(FailureOf([&] { rig.modem.ModemDial("1"); }));
  });
  EXPECT_EQ(failures, (Events{kBusy, kNotDialing, kBusy}));
  EXPECT_EQ(rig.sent(), "AT\r");
}

TEST(ModemOperations, ArmingSendsATAndACarriageReturn) {
  ModemRig rig;
  rig.modem.ModemArmAnswer(99);
  EXPECT_EQ(rig.sent(), "AT\r");
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
}

// The ring has been sent but not yet handled when the cancel comes, so the cancel must also keep
// data already under way from raising an event.
TEST(ModemOperations, CancelWhileArmedSendsNothingAndNoRingIsReportedAfter) {
  ModemRig rig;
  rig.enter(ModemState::Armed);
  rig.farEndSends("RING");  // on its way when the cancel comes
  rig.modem.ModemCancel();
  rig.loop.runPending();
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
  EXPECT_EQ(rig.sent(), "");
  EXPECT_EQ(rig.events, Events{});
}

// The cancel of a dial is a lone carriage return. The minute that follows outlasts the dial's own
// time-out, so a timer left running would show up as an event or a second write.
TEST(ModemOperations, CancelWhileDialingSendsDialCancelAndNoEventFollows) {
  ModemRig rig;
  rig.enter(ModemState::Dialing);
  rig.modem.ModemCancel();
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
  EXPECT_EQ(rig.sent(), "\r");
  rig.loop.runFor(1min);
  EXPECT_EQ(rig.events, Events{});
  EXPECT_EQ(rig.sent(), "\r");
}

TEST(ModemOperations, DialSendsTheCommandTheTextAndTheTerminator) {
  ModemRig rig;
  rig.enter(ModemState::Idle);
  std::vector<std::string> writes;
  // The scripted modem's own responder is kept and called from the new one, so the modem goes on
  // reacting while the writes are recorded one by one.
  auto farEnd = rig.wire.responder;
  rig.wire.responder = [&](std::string_view bytes) {
    writes.emplace_back(bytes);
    farEnd(bytes);
  };
  rig.modem.ModemDial("853-1212,,,,,,,999-1405");
  EXPECT_EQ(rig.sent(), "ATDT853-1212,,,,,,,999-1405\r");
  // In one write, so the command's last byte leaves with its first.
  EXPECT_EQ(writes, std::vector<std::string>{"ATDT853-1212,,,,,,,999-1405\r"});
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
}

// "^a" turns into the byte 1, while "^1" and the caret at the very end are no control characters
// and go out as they are. The last caret does not join up with the terminator that follows the
// text.
TEST(ModemOperations, TheDialTextIsInTheNotationOnItsOwn) {
  ModemRig rig;
  rig.enter(ModemState::Idle);
  rig.modem.ModemDial("12^a^1^");
  EXPECT_EQ(rig.sent(), "ATDT12\x01^1^\r");
}

// The empty text is noticed before anything else: a stopped modem is not started, and an armed one
// gives no busy failure, which would end this test.
TEST(ModemOperations, AnEmptyDialDoesNothingAtAll) {
  for (ModemState state : {ModemState::Stopped, ModemState::Idle, ModemState::Armed}) {
    ModemRig rig;
    rig.enter(state);
    rig.modem.ModemDial("");
    rig.loop.runFor(1min);
    EXPECT_EQ(rig.modem.State(), state);
    EXPECT_EQ(rig.sent(), "");
    EXPECT_EQ(rig.events, Events{});
  }
}

// The second start finds the modem attached and the port open, and leaves both alone; the wire
// counts one opening.
TEST(ModemOperations, StartAttachesAndOpensThePortAndSendsNothing) {
  ModemRig rig;
  rig.modem.ModemStart();
  rig.modem.ModemStart();
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
  EXPECT_TRUE(rig.port.Open());
  EXPECT_EQ(rig.wire.openings(), 1);
  EXPECT_EQ(rig.wire.openedComNumber(), 2);
  EXPECT_EQ(rig.sent(), "");
}

// The port is opened before the state is checked. That is why Cancel, which then fails because
// nothing is dialing, still leaves the modem started; its failure is swallowed here as it is not
// what is tested.
TEST(ModemOperations, ArmDialAndCancelOpenAClosedPortFirst) {
  const std::vector<std::pair<const char*, std::function<void(ApdModem&)>>> operations{
      {"ModemArmAnswer", [](ApdModem& m) { m.ModemArmAnswer(99); }},
      {"ModemDial", [](ApdModem& m) { m.ModemDial("1"); }},
      {"ModemCancel", [](ApdModem& m) { FailureOf([&] { m.ModemCancel(); }); }},
  };
  for (const auto& [name, operation] : operations) {
    ModemRig rig;
    operation(rig.modem);
    EXPECT_TRUE(rig.port.Open()) << name;
    EXPECT_NE(rig.modem.State(), ModemState::Stopped) << name;
  }
}

// The port's own failure text reaches the caller unchanged, and no state is left half entered: the
// modem is Stopped, not Idle or Dialing.
TEST(ModemOperations, AFailedAutoOpenLeavesTheModemStopped) {
  ModemRig rig;
  rig.wire.failOpenWith("ie_BadId - Specified comport doesn't exist");
  EXPECT_EQ(FailureOf([&] { rig.modem.ModemDial("1"); }),
            "ie_BadId - Specified comport doesn't exist");
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
  EXPECT_EQ(rig.sent(), "");
}

// The tildes hold back the "2", so only "ATDT1" is out when the port closes. The carriage return
// after it is the cancel, sent while the port can still carry it. The later ModemStop adds no
// second one, and the minute shows that the "2" is dropped.
TEST(ModemOperations, StopDuringADialSendsOneCarriageReturnBeforeThePortCloses) {
  ModemRig rig;
  rig.enter(ModemState::Idle);
  rig.modem.ModemDial("1~~~~2");  // still sending when the stop comes
  rig.port.setOpen(false);
  rig.modem.ModemStop();
  rig.loop.runFor(1min);
  EXPECT_EQ(rig.sent(), "ATDT1\r");
  EXPECT_FALSE(rig.port.Open());
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
  EXPECT_EQ(rig.events, Events{});
}

// BUSY is answered with a delayed cancel, and the two stop times lie on either side of it. The
// busy event would come later still, so neither stop lets it through.
TEST(ModemOperations, StopDuringTheBusyCancelSendsTheCancelOnceAndReportsNothing) {
  // Before the cancel went out: it goes out at once. After: it is not sent again.
  for (Millis stopAt : {Millis(100), Millis(250)}) {
    ModemRig rig;
    rig.enter(ModemState::Dialing);
    rig.farEndSends("BUSY");
    rig.loop.runFor(stopAt);
    rig.modem.ModemStop();
    rig.loop.runFor(1min);
    EXPECT_EQ(rig.sent(), "\r") << stopAt.count();
    EXPECT_EQ(rig.events, Events{}) << stopAt.count();
  }
}

// The counterpart of the two tests above: with no dial to cancel, not even a carriage return is
// sent. That includes Connected, where the dial already has its answer.
TEST(ModemOperations, StopWhenNotDialingSendsNothing) {
  for (ModemState state : {ModemState::Stopped, ModemState::Idle, ModemState::Armed,
                           ModemState::Connected}) {
    ModemRig rig;
    rig.enter(state);
    rig.modem.ModemStop();
    EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
    EXPECT_EQ(rig.sent(), "") << StateName(state);
  }
}

// An exception from a handler is caught at the dispatch point and shown to the user. It does not
// reach the code that read the ring, so the modem stays armed.
TEST(ModemOperations, EventsRunThroughTheDispatchPoint) {
  ModemRig rig;
  rig.modem.OnModemRing = [] { throw ProgramError("from the ring handler"); };
  rig.enter(ModemState::Armed);
  rig.farEndSends("RING");
  rig.loop.runPending();
  EXPECT_EQ(rig.shown, Events{"from the ring handler"});
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
}

// Arming waits in a nested loop, so other work goes on meanwhile. The timer fires at 1 s and its
// box holds the stack until 3 s. The OK comes at 1.5 s, but the arming can return only once the
// box has closed, hence 3 s.
TEST(ModemOperations, WhileArmingTimersAndCommandsGoOnAndNoOneElseTakesTheReply) {
  ModemRig rig;
  rig.far.atReply.reset();
  Events seen;
  rig.loop.startTimer(1s, false, [&] {
    seen.push_back("timer");
    // A handler that opens a message box: a nested loop of its own, 2 s long. The reply
    // and a ring come while it is open.
    rig.loop.runUntil([] { return false; }, 2s);
    seen.push_back("box closed");
  });
  rig.loop.startTimer(Millis(1500), false, [&] { rig.farEndSends("\r\nOK\r\n\r\nRING\r\n"); });
  rig.loop.post([&] { seen.push_back("command"); });
  rig.modem.OnModemRing = [&] { seen.push_back("ring"); };
  Millis start = rig.loop.now();
  rig.modem.ModemArmAnswer(99);
  seen.push_back("armed");
  EXPECT_EQ(rig.loop.now() - start, 3s);
  rig.loop.runPending();
  // The ring came inside the box, but no modem event arises before the arming has returned.
  EXPECT_EQ(seen, (Events{"command", "timer", "box closed", "armed", "ring"}));
}

// The quit ends the wait at 2 s, long before the command time-out. The port was opened for the
// arming and stays open, so the modem falls back to Idle, not to Stopped.
TEST(ModemOperations, AQuitWhileArmingGivesGotQuitMessage) {
  ModemRig rig;
  rig.far.atReply.reset();
  rig.loop.startTimer(2s, false, [&] { rig.loop.quit(); });
  EXPECT_EQ(FailureOf([&] { rig.modem.ModemArmAnswer(99); }), "Got quit message");
  EXPECT_EQ(rig.loop.now(), 2s);
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
}

// A port closed on purpose is no failure to tell the user about, so the wait ends with SilentAbort
// and no text. It ends at once, at 500 ms, and takes its time-out timer with it.
TEST(ModemOperations, APortClosedWhileArmingEndsTheArmingQuietly) {
  ModemRig rig;
  rig.far.atReply.reset();
  bool silent = false;
  try {
    rig.armWhile(Millis(500), [&] { rig.port.setOpen(false); });
  } catch (const SilentAbort&) {
    silent = true;
  }
  EXPECT_TRUE(silent);
  EXPECT_EQ(rig.loop.now(), Millis(500));
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
  EXPECT_FALSE(rig.loop.hasPending()) << rig.loop.describePending();
}

}  // namespace
}  // namespace zonbel::test
