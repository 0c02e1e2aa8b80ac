// Entering and leaving watch mode.
#include <algorithm>

#include "tests/paging/PagingFixture.h"

namespace zonbel::test {
namespace {

using Strings = std::vector<std::string>;

class Watch : public PagingFixture {};

TEST_F(Watch, OkOpensThePortHidesTheSettingsAndArmsRingReporting) {
  start();
  // Each name is recorded when its control reports a change while invisible, so the comparison
  // below checks the order of hiding as well as the set. A control that reported twice while
  // hidden would appear twice and fail it.
  std::vector<std::string> hidden;
  for (Control* c : form().SettingsControls())
    c->subscribe([c, &hidden] {
      if (!c->Visible()) hidden.push_back(c->Name());
    });
  click(okButton());
  EXPECT_EQ(phase(), WatchPhase::WaitingForCall);
  EXPECT_EQ(line.openedComNumber(), 2);
  EXPECT_EQ(line.openings(), 1);
  EXPECT_EQ(hidden,
            (Strings{"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "RingsToTrigger",
                     "Minutes", "Number", "Seconds", "Send", "WhichCom", "BitBtn1", "BitBtn2"}));
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_EQ(line.sentText(), "AT\r");
  EXPECT_EQ(form().ApdModem1.State(), ModemState::Armed);
}

TEST_F(Watch, StartingTwiceDoesNothingEvenWithAnotherPort) {
  startWatching();
  // The field now differs from the port in use. If the second start went through, it would show as
  // port 5, a second opening or another "AT\r".
  form().WhichCom.setText("5");
  loop.dispatch([&] { form().StartWatch(); });
  EXPECT_EQ(line.openedComNumber(), 2);
  EXPECT_EQ(line.openings(), 1);
  EXPECT_EQ(line.sentText(), "AT\r");
}

TEST_F(Watch, StoppingWhenNotWatchingDoesNothing) {
  start();
  // start() alone opens no port, so a stop that went ahead anyway would show up as a closing or a
  // message box.
  loop.dispatch([&] { form().StopWatch(); });
  EXPECT_EQ(line.closings(), 0);
  EXPECT_TRUE(app->boxes.empty());
}

TEST_F(Watch, AWrongPortShowsBummerThenTheFailureAndChangesNothing) {
  struct Case {
    const char* port;
    const char* failure;  // what the line itself says, if it is asked at all
    // The shown text is the failure with a full stop added: "ie_Open - device already open"
    // becomes "ie_Open - device already open."
    const char* shown;
  } cases[] = {
      {"0", nullptr, "The ComNumber property of the TApdComPort has not been set."},
      {"_", nullptr, "The ComNumber property of the TApdComPort has not been set."},
      {"7", "ie_BadId - Specified comport doesn't exist",
       "ie_BadId - Specified comport doesn't exist."},
      {"3", "ie_Open - device already open", "ie_Open - device already open."},
  };
  start();
  // All rows share one form and one line, so each also checks that the failure before it left OK
  // usable. The boxes are cleared because every row expects exactly two of its own.
  for (const auto& c : cases) {
    app->boxes.clear();
    form().WhichCom.setText(c.port);
    line.failOpenWith(c.failure ? c.failure : "");
    click(okButton());
    EXPECT_EQ(app->boxTexts(), (Strings{"Bummer, You Must Have Picked A Wrong Port...", c.shown}))
        << c.port;
    EXPECT_EQ(phase(), WatchPhase::Setup);
    EXPECT_TRUE(settingsControlsVisible());
    EXPECT_EQ(status(), " Waiting For Set-Up");
    // The auto-confirm timer has to survive a failed OK, or nothing would press OK again without
    // the user.
    EXPECT_TRUE(form().AutoOK.Enabled());
    EXPECT_FALSE(line.isOpen());
  }
  // Corrected, the same OK works.
  line.failOpenWith("");
  form().WhichCom.setText("9");
  click(okButton());
  ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
  EXPECT_EQ(line.openedComNumber(), 9);
}

// One modem answer and its expected outcome. The reply is held without its line breaks, which the
// test adds, so that it can also serve in the test's name; no value means silence.
struct ArmingCase {
  std::optional<std::string> reply;
  long watchingAfterMs;
  const char* status;  // a modem that never answered counts as lost
};

std::ostream& operator<<(std::ostream& out, const ArmingCase& c) {
  return out << (c.reply ? "reply " + *c.reply : std::string("no reply")) << ", watching after "
             << c.watchingAfterMs << " ms";
}

// Watch already brings the gtest base class, so only the parameter interface is added here;
// TestWithParam would bring in a second one.
class Arming : public Watch, public ::testing::WithParamInterface<ArmingCase> {};

TEST_P(Arming, WaitsForTheReplyOrTheCommandTimeOut) {
  const auto& reply = GetParam().reply;
  modem.atReply = reply ? std::optional<std::string>("\r\n" + *reply + "\r\n") : std::nullopt;
  start();
  Millis from = loop.now();
  click(okButton());  // returns only when arming has ended
  EXPECT_TRUE(form().Watching);
  // An exact comparison works because the clock is virtual: it moves only as the loop runs inside
  // the click. A reply of any kind ends the wait at 30 ms, while silence lasts 182 * 55 = 10010
  // ms.
  EXPECT_EQ((loop.now() - from).count(), GetParam().watchingAfterMs);
  EXPECT_EQ(status(), GetParam().status);
  EXPECT_TRUE(app->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, Arming,
                         ::testing::Values(ArmingCase{"OK", 30, " Waiting For A Call"},
                                           ArmingCase{"ERROR", 30, " Waiting For A Call"},
                                           ArmingCase{"ok", 30, " Waiting For A Call"},
                                           ArmingCase{std::nullopt, 182L * 55,
                                                      " Modem Lost On COM2"}),
                         [](const auto& testCase) {
                           // gtest needs unique names made of letters, digits and underscores.
                           // These become ReplyOK, ReplyERROR, Replyok and SilentModem, the middle
                           // two replies differing from "OK" in word or only in case.
                           return testCase.param.reply ? "Reply" + testCase.param.reply.value()
                                                       : std::string("SilentModem");
                         });

// A modem that never answers the first "AT" is a lost modem: shown, logged and tried again
// every 5 s until it answers.
TEST_F(Watch, AModemSilentFromTheStartIsTriedLikeALostOne) {
  modem.atReply.reset();
  start();
  Strings shown;  // every text the status line takes, as systemd and MQTT are told them
  // Subscribed before the click, so a waiting text shown only for a moment during arming is caught
  // too; the final caption alone would miss it.
  form().Panel1.subscribe([&] { shown.push_back(form().Panel1.Caption()); });
  click(okButton());
  Millis armedAt = loop.now();
  EXPECT_TRUE(settingsControlsHidden());
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), " Waiting For A Call"), 0);
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Modem Lost On COM2"}));
  EXPECT_EQ(phase(), WatchPhase::ModemAway);
  EXPECT_FALSE(line.isOpen());
  modem.atReply = "\r\nOK\r\n";
  ASSERT_TRUE(loop.runUntil([&] { return logged("Modem Back On COM2"); }, 10s));
  EXPECT_EQ(line.openings(), 2);
  // The click returns once the modem has been given up, so the retry's first command is due
  // exactly 5 s after armedAt.
  EXPECT_EQ(sentSince(armedAt).front().first, (armedAt + 5s).count());
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_TRUE(app->boxes.empty());
}

TEST_F(Watch, TimersAndCommandsGoOnWhileArmingWaits) {
  modem.atReply.reset();  // silent modem: the wait lasts the whole command time-out
  start();
  // This is 295 s, with the fifth tick due at 300 s. The silent wait runs from 295 s to about 305
  // s, so the tick lands inside it.
  loop.runFor(Millis(4 * 60000 + 55000));  // four auto-confirm ticks, the fifth 5 s away
  click(okButton());
  EXPECT_TRUE(form().Watching);
  // The fifth tick came during the wait; its OK found the modem busy and the timer is off.
  EXPECT_FALSE(form().AutoOK.Enabled());
  EXPECT_EQ(app->boxTexts(), (Strings{"Modem is busy elsewhere."}));
}

TEST_F(Watch, StoppingDuringADialSendsOneCarriageReturnBeforeTheClose) {
  startWatching("1", "0");
  ring();
  loop.runFor(5s);
  ASSERT_EQ(form().ApdModem1.State(), ModemState::Dialing);
  Millis stopAt = loop.now();
  choose(form().Setup1);
  // Comparing the whole list with its times also rules out any further command after the carriage
  // return.
  EXPECT_EQ(sentSince(stopAt), (std::vector<std::pair<long, std::string>>{{stopAt.count(), "\r"}}));
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(phase(), WatchPhase::Setup);
  EXPECT_TRUE(settingsControlsVisible());
  EXPECT_EQ(status(), " Waiting For Set-Up");
}

TEST_F(Watch, StoppingDuringACountdownForgetsItButKeepsTheAbortButton) {
  startWatching("1", "5");
  ring();
  // Three seconds into a five-minute countdown the timer is still running, so the checks below see
  // it stopped by the menu and not by its own end.
  loop.runFor(3s);
  choose(form().Setup1);
  EXPECT_FALSE(form().MinuteTimer.Running());
  EXPECT_EQ(form().ElapsedSeconds, 0);
  EXPECT_TRUE(abortButton().Visible());
  click(abortButton());
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_EQ(logMessages().back(), "Countdown Aborted");
}

TEST_F(Watch, SetupWithinTheSecondBeforeTheReArmDropsTheReArm) {
  startWatching("1", "0");
  ring();
  ASSERT_TRUE(runUntilStatus(" Hanging Up", 40s));
  choose(form().Setup1);
  // Long enough to pass the moment when the re-arm was due; one left pending would have acted on
  // the closed port by now.
  loop.runFor(3s);
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(status(), " Waiting For Set-Up");
  click(okButton());
  EXPECT_TRUE(form().Watching);
  EXPECT_TRUE(app->boxes.empty());
}

}  // namespace
}  // namespace zonbel::test
