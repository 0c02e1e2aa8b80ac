// The init command: sent before the "AT" of each arming and answered before it; without one
// only "AT" goes out, exactly as before.
#include <gtest/gtest.h>

#include <optional>

#include "components/Errors.h"
#include "tests/comm/ModemRig.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

using Events = std::vector<std::string>;

// These texts end up in the expected events, so "init ERROR" and "init none" in the cases below
// depend on them.
const char* AnswerName(InitAnswer answer) {
  switch (answer) {
    case InitAnswer::Ok:
      return "OK";
    case InitAnswer::Error:
      return "ERROR";
    case InitAnswer::None:
      return "none";
  }
  return "?";
}

// The scripted modem answers "AT" and, with `reply`, the line "AT+VCID=1".
struct InitRig : ModemRig {
  // The scripted reply is keyed to the line "AT+VCID=1" whatever `init` holds. With no `reply` no
  // entry is made, and the init command then runs into its time-out.
  explicit InitRig(const std::optional<std::string>& reply, std::string init = "AT+VCID=1") {
    modem.setInitCommand(std::move(init));
    if (reply) far.otherReplies["AT+VCID=1"] = *reply;
    modem.OnInitFailed = [this](InitAnswer answer) {
      events.push_back(std::string("init ") + AnswerName(answer));
    };
  }
};

// `took` is the length of the whole arming, and `events` is what has been raised once the loop has
// run after it.
struct InitCase {
  const char* name;
  std::optional<std::string> initReply;
  Millis took;
  std::vector<Millis> sentAt;  // of the "A" of each command line
  Events events;
};

std::ostream& operator<<(std::ostream& out, const InitCase& c) { return out << c.name; }

class InitCommand : public ::testing::TestWithParam<InitCase> {};

TEST_P(InitCommand, IsAnsweredBeforeTheAtGoesOut) {
  const InitCase& c = GetParam();
  InitRig rig(c.initReply);
  // The empty action is set far beyond the 10010 ms time-out, so the arming ends by itself and
  // `took` is its own length.
  Millis took = rig.armWhile(Millis(10000000), [] {});
  EXPECT_EQ(took, c.took);
  EXPECT_EQ(rig.sent(), "AT+VCID=1\rAT\r");
  std::vector<Millis> times = rig.sentTimes(Millis(0));
  EXPECT_EQ(times.front(), c.sentAt[0]);
  // One time is kept for each byte sent. "AT+VCID=1" and its carriage return fill indexes 0 to 9,
  // so index 10 is the "A" of "AT".
  EXPECT_EQ(times.at(10), c.sentAt[1]);
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  EXPECT_EQ(rig.events, Events{}) << "nothing is raised inside the arming";
  rig.loop.runPending();
  EXPECT_EQ(rig.events, c.events);
}

// Only an OK or ERROR line ends the init's wait early. A ring, or an OK behind "NAME=", leaves it
// to run the full 10010 ms, just like silence. The "AT" itself is answered at once, so it adds
// nothing to `took`.
INSTANTIATE_TEST_SUITE_P(
    Answers, InitCommand,
    ::testing::Values(
        InitCase{"Ok", "\r\nOK\r\n", Millis(0), {Millis(0), Millis(0)}, {}},
        InitCase{"Error", "\r\nERROR\r\n", Millis(0), {Millis(0), Millis(0)}, {"init ERROR"}},
        InitCase{"Silent", std::nullopt, Millis(10010), {Millis(0), Millis(10010)}, {"init none"}},
        InitCase{"RingIsNoAnswer",
                 "\r\nRING\r\n",
                 Millis(10010),
                 {Millis(0), Millis(10010)},
                 {"init none"}},
        InitCase{"CallerIdNamedOkIsNoAnswer",
                 "\r\nNAME=OK\r\n",
                 Millis(10010),
                 {Millis(0), Millis(10010)},
                 {"init none"}}),
    PrintedName());

TEST(InitCommandNone, OnlyAtGoesOut) {
  ModemRig rig;
  rig.modem.ModemArmAnswer(99);
  EXPECT_EQ(rig.sent(), "AT\r");
}

// "^M" becomes a carriage return, so one init text makes two command lines. The cancel between the
// armings is needed because arming an armed modem fails as busy.
TEST(InitCommandNone, TheCommandIsInTheNotationAndEveryArmingSendsIt) {
  InitRig rig("\r\nOK\r\n", "AT+VCID=1^MATS0=0");
  rig.modem.ModemArmAnswer(99);
  rig.modem.ModemCancel();
  rig.modem.ModemArmAnswer(99);
  EXPECT_EQ(rig.sent(), "AT+VCID=1\rATS0=0\rAT\rAT+VCID=1\rATS0=0\rAT\r");
}

TEST(InitCommandNone, LosingThePortWhileTheInitWaitsSendsNoAt) {
  InitRig rig(std::nullopt);
  EXPECT_THROW(rig.armWhile(Millis(500), [&] { rig.wire.pullPlug("gone"); }), SilentAbort);
  EXPECT_EQ(rig.sent(), "AT+VCID=1\r");
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
  // 20 s is well past the 10010 ms time-out, so a timer left over from the init would have sent
  // its "AT" by now.
  rig.loop.runFor(Millis(20000));
  EXPECT_EQ(rig.sent(), "AT+VCID=1\r");
}

}  // namespace
}  // namespace zonbel::test
