// Ring counting, the countdown, abort and the busy retry, as timelines.
#include <algorithm>

#include "tests/paging/PagingFixture.h"

namespace zonbel::test {
namespace {

using Strings = std::vector<std::string>;

class RingAndRetry : public PagingFixture {};

struct TriggerCase {
  const char* trigger;
  int rings;
  bool started;
  long initiatedLines;
};

std::ostream& operator<<(std::ostream& out, const TriggerCase& c) {
  return out << "trigger \"" << c.trigger << "\", " << c.rings << " rings: "
             << (c.started ? "counts down" : "no countdown") << ", " << c.initiatedLines
             << " \"Countdown Initiated\"";
}

class Trigger : public RingAndRetry, public ::testing::WithParamInterface<TriggerCase> {};

// Which ring starts the countdown, and whether the start is logged.
TEST_P(Trigger, StartsTheCountdown) {
  const TriggerCase& c = GetParam();
  startWatching(c.trigger, "5");
  ringBurst(c.rings, 4s);  // closer than the ring-reset period: one burst
  Millis lastRing = loop.now();
  EXPECT_EQ(phase(), c.started ? WatchPhase::CountingDown : WatchPhase::WaitingForCall);
  EXPECT_EQ(countLogged("Countdown Initiated"), c.initiatedLines);
  if (c.started) {  // every ring at or beyond the trigger restarts the full wait
    loop.runFor(302s);
    EXPECT_EQ(lastDialAt(), (lastRing + 302s).count());
  }
}

INSTANTIATE_TEST_SUITE_P(Triggers, Trigger,
                         ::testing::Values(TriggerCase{"1", 1, true, 1},
                                           TriggerCase{"0", 1, true, 0},
                                           TriggerCase{"_", 3, true, 0},
                                           TriggerCase{"3", 2, false, 0},
                                           TriggerCase{"2", 7, true, 1}),
                         [](const auto& testCase) {
                           const TriggerCase& c = testCase.param;
                           std::string trigger = c.trigger[0] == '_' ? "Blank" : c.trigger;
                           return "Trigger" + trigger + "With" + std::to_string(c.rings) + "Rings";
                         });

struct LongRingingCase {
  const char* name;
  int calls;
  int ringsPerCall;
  Millis betweenCalls;  // from a call's last ring to the next call's first
};

std::ostream& operator<<(std::ostream& out, const LongRingingCase& c) { return out << c.name; }

class LongRinging : public RingAndRetry, public ::testing::WithParamInterface<LongRingingCase> {};

// However long the phone rings, the modem is never told to answer: every ring is counted and
// the page goes out after the last.
TEST_P(LongRinging, NeverAnswersTheCall) {
  const LongRingingCase& c = GetParam();
  startWatching("2", "5");
  for (int call = 0; call < c.calls; ++call) {
    if (call > 0) loop.runFor(c.betweenCalls);
    ringBurst(c.ringsPerCall);
  }
  Millis lastRing = loop.now();
  EXPECT_EQ(form().ApdModem1.State(), ModemState::Armed);
  EXPECT_EQ(phase(), WatchPhase::CountingDown);
  loop.runFor(302s);
  EXPECT_EQ(lastDialAt(), (lastRing + 302s).count());
  for (const auto& [at, bytes] : sent()) EXPECT_EQ(bytes.find("ATA"), std::string::npos) << at;
}

INSTANTIATE_TEST_SUITE_P(RingAndRetry, LongRinging,
                         ::testing::Values(LongRingingCase{"OneCallOf200Rings", 1, 200, 0s},
                                           LongRingingCase{"FortyCallsOfFourRingsInARow", 40, 4,
                                                           8s}),
                         [](const auto& test) { return std::string(test.param.name); });

struct PauseCase {
  const char* name;
  const char* minutes;
  Millis runBefore;  // from the trigger ring to the pause
  Millis pause;
  const char* statusAfter;
  Millis dialAfterRing;
};

std::ostream& operator<<(std::ostream& out, const PauseCase& c) { return out << c.name; }

class Paused : public RingAndRetry, public ::testing::WithParamInterface<PauseCase> {};

// The program stands still (stopped, or the machine asleep) during a countdown: once it runs
// again the status line shows the time really left, and the page goes out when it is due.
TEST_P(Paused, TheCountdownEndsOnTheClock) {
  const PauseCase& c = GetParam();
  startWatching("1", c.minutes);
  ring();
  loop.runPending();
  Millis ringAt = loop.now();
  loop.runFor(c.runBefore);
  loop.stall(c.pause);
  loop.runPending();
  EXPECT_EQ(status(), c.statusAfter);
  loop.runFor(10min);
  EXPECT_EQ(dialCount(), 1);
  EXPECT_EQ(lastDialAt(), (ringAt + c.dialAfterRing).count());
}

INSTANTIATE_TEST_SUITE_P(
    RingAndRetry, Paused,
    ::testing::Values(PauseCase{"PastTheEnd", "1", 20s, 70s, " Dialing Pager", 90s},
                      PauseCase{"Midway", "5", 60s, 100s, " Dialout To Pager In 02:21", 302s}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RingAndRetry, ACallerWhoHangsUpBeforeTheTriggerIsReportedFiveToTenSecondsLater) {
  startWatching("3", "5");
  ringBurst(2);
  Millis lastRing = loop.now();
  EXPECT_EQ(status(), " 2 Ring(s) Detected");
  ASSERT_TRUE(runUntilStatus("User Hung-Up Before Trigger", 11s));
  Millis after = loop.now() - lastRing;
  EXPECT_GE(after, 5s);
  EXPECT_LE(after, 10s);
  EXPECT_EQ(logMessages().back(), "User Hung-Up Before Trigger");
  EXPECT_EQ(form().RingCount, 0);
  EXPECT_FALSE(form().ResetRinger.Running());
}

TEST_F(RingAndRetry, ZeroAndNineMinutes) {
  startWatching("1", "0");
  ring();
  loop.runFor(1s);
  EXPECT_EQ(status(), " Dialout To Pager In 00:00");
  loop.runFor(1s);
  EXPECT_EQ(status(), " Dialing Pager");
  EXPECT_EQ(dialCount(), 1);

  form().Minutes.setText("9");
  loop.runFor(40s);  // dial time-out and re-arm
  ring();
  loop.runFor(1s);
  EXPECT_EQ(status(), " Dialout To Pager In 09:00");
}

TEST_F(RingAndRetry, ABusyPagerLineIsRetriedAfterAFullCountdownAgainAndAgain) {
  modem.dialReply = "\r\nBUSY\r\n";
  modem.dialReplyDelay = 4s;
  startWatching("1", "1");
  ring();
  loop.runFor(62s);
  EXPECT_EQ(dialCount(), 1);
  for (int retry = 1; retry <= 3; ++retry) {
    long busyAt = lastDialAt() + 4000;
    ASSERT_TRUE(loop.runUntil([&] { return dialCount() == retry + 1; }, 70s));
    // The restarted countdown: 60 s plus the two ticks around it, after the busy event
    // (which comes after the cancel pauses: 220 ms, the CR, 110 ms).
    EXPECT_EQ(lastDialAt(), busyAt + 330 + 62000);
  }
  ringBurst(3);  // ring reporting is off during a busy retry
  EXPECT_EQ(form().RingCount, 0);
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager",
                                    "Busy, Reseting Timer", "Dialed Pager",
                                    "Busy, Reseting Timer", "Dialed Pager",
                                    "Busy, Reseting Timer", "Dialed Pager",
                                    "Busy, Reseting Timer"}));
  EXPECT_TRUE(app->boxes.empty());  // the retries cancel nothing, so nothing fails
}

TEST_F(RingAndRetry, AbortStopsTheCountdownAndAnotherRingOfTheBurstStartsItAgain) {
  startWatching("2", "5");
  ringBurst(2);
  loop.runFor(3s);
  click(abortButton());
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_FALSE(abortButton().Visible());
  EXPECT_EQ(phase(), WatchPhase::WaitingForCall);
  EXPECT_EQ(logMessages().back(), "Countdown Aborted");
  ring();
  loop.runFor(1s);
  EXPECT_EQ(status(), " Dialout To Pager In 05:00");
  EXPECT_EQ(countLogged("Countdown Initiated"), 1);
}

TEST_F(RingAndRetry, AbortAfterABusyReplyLeavesRingReportingOffAndTheNextPageFailsOnce) {
  modem.dialReply = "\r\nBUSY\r\n";
  modem.dialReplyDelay = 1s;
  startWatching("1", "1");
  ring();
  loop.runFor(Millis(2000 + 60000 + 1500));  // dialled, busy, countdown restarted
  ASSERT_TRUE(form().BusyRetry);
  click(abortButton());
  ringBurst(2);
  EXPECT_EQ(status(), " Waiting For A Call");

  // Setup, then Test: arming works again, but the busy flag skips the cancel.
  modem.dialReply.reset();
  choose(form().Setup1);
  click(testButton());
  loop.runFor(1s);
  EXPECT_EQ(app->boxTexts(), (Strings{"Modem is busy elsewhere."}));
  EXPECT_EQ(status(), " Dialing Pager");
  EXPECT_EQ(logMessages().back(), "Dialed Pager");
  EXPECT_FALSE(form().BusyRetry);
  // The next page dials normally once ring reporting is armed again.
  choose(form().Setup1);
  click(testButton());
  loop.runFor(1s);
  EXPECT_EQ(app->boxes.size(), 1u);
  EXPECT_EQ(dialCount(), 2);
}

TEST_F(RingAndRetry, SetupDuringABurstStillReportsTheHangUpInSetupMode) {
  startWatching("3", "5");
  ringBurst(1);
  choose(form().Setup1);
  ASSERT_TRUE(runUntilStatus("User Hung-Up Before Trigger", 11s));
  EXPECT_TRUE(settingsControlsVisible());
  EXPECT_FALSE(form().ResetRinger.Running());
}

TEST_F(RingAndRetry, AnEmptyDialStringDialsNothingAndLeavesDialingOnTheStatusLine) {
  startWatching("1", "0");
  form().Number.setText("");
  form().Seconds.setText("1");
  form().Send.setText("");
  ring();
  loop.runFor(1min);
  EXPECT_EQ(status(), " Dialing Pager");
  EXPECT_EQ(dialCount(), 0);
  EXPECT_EQ(logMessages().back(), "Dialed Pager");
  ringBurst(2);
  EXPECT_EQ(status(), " Dialing Pager");
}

TEST_F(RingAndRetry, TildeAndCaretInTheNumberPauseAndSendControlCharacters) {
  startWatching("1", "0");
  form().Number.setText("9~9^M");
  form().Seconds.setText("0");
  form().Send.setText("");
  ring();
  loop.runFor(2s);
  Millis dialAt = loop.now();
  loop.runFor(1s);
  std::string sent;
  for (const auto& [at, bytes] : sentSince(dialAt)) sent += bytes;
  EXPECT_EQ(sent, "ATDT99\r\r");
  auto pieces = sentSince(dialAt);
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].first - pieces[0].first, 495);  // one TildeDelay of 9 ticks
}

TEST_F(RingAndRetry, ADialThatEndsInNoCarrierIsHungUpAndRingsAreWatchedAgain) {
  modem.dialReply = "\r\nNO CARRIER\r\n";
  startWatching("1", "0");
  ring();
  loop.runFor(1min);
  // The call ended seconds after its ring; that burst is no caller who hung up early.
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager",
                                    "Pager Call Ended: No Carrier"}));
  EXPECT_EQ(form().ApdModem1.State(), ModemState::Armed);
  form().RingsToTrigger.setText("3");
  ringBurst(2);
  EXPECT_EQ(status(), " 2 Ring(s) Detected");
  EXPECT_EQ(dialCount(), 1);
}

TEST_F(RingAndRetry, TheTestButtonWithAWrongPortDialsNothingAndStopsTheAutoConfirm) {
  start();
  line.failOpenWith("ie_BadId - Specified comport doesn't exist");
  click(testButton());
  ASSERT_EQ(app->boxes.size(), 2u);
  EXPECT_EQ(app->boxes[0].text, "Bummer, You Must Have Picked A Wrong Port...");
  EXPECT_EQ(app->boxes[0].caption, "Bummer!");
  EXPECT_EQ(app->boxes[0].icon, MessageIcon::None);
  EXPECT_EQ(app->boxes[1].text, "ie_BadId - Specified comport doesn't exist.");
  EXPECT_EQ(app->boxes[1].caption, "zonbel");
  EXPECT_EQ(app->boxes[1].icon, MessageIcon::Stop);
  EXPECT_FALSE(form().AutoOK.Enabled());
  EXPECT_TRUE(settingsControlsVisible());
  EXPECT_EQ(status(), " Waiting For Set-Up");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated"}));
}

TEST_F(RingAndRetry, TheTestButtonInSetupModeEntersWatchModeAndDials) {
  start();
  click(testButton());
  loop.runFor(Millis(100));
  EXPECT_EQ(phase(), WatchPhase::Dialling);
  EXPECT_TRUE(settingsControlsHidden());
  EXPECT_EQ(dialCount(), 1);
  EXPECT_EQ(sent().front().second, "AT\r");
  EXPECT_FALSE(std::filesystem::exists(configFile()));
}

}  // namespace
}  // namespace zonbel::test
