// Whatever ends a dial, and whatever becomes of the modem, the program ends up watching the
// line again by itself: timelines on the virtual clock.
#include <algorithm>
#include <cctype>

#include "tests/paging/PagingFixture.h"

namespace zonbel::test {
namespace {

using Strings = std::vector<std::string>;
// 182 ticks of 55 ms, 10.01 s. A check sent at kCheckPeriod that hears nothing is given up this
// much later, so the tests run for the sum of the two to see the loss.
constexpr Millis kCmdTimeout = Millis(182 * 55);
constexpr Millis kCheckPeriod = 10min;

class KeepsWatching : public PagingFixture {
 protected:
  // The modem vanishes; the port cannot be opened again until back() is called.
  void pullPlug() {
    // Set before the plug is pulled, so that a reopening tried while runPending handles the loss
    // already fails.
    line.failOpenWith("ie_BadId - Specified comport doesn't exist");
    line.pullPlug("the device was removed");
    loop.runPending();
  }
  // Lets the port open again but opens nothing itself. The tests then wait for the program's own
  // next retry, at most 5 s away, hence their 6 s limits.
  void back() { line.failOpenWith(""); }
};

// One way a dial can end. The reply is given without its CR LF, which the test adds, and its
// letters also form the test's name.
struct EndCase {
  const char* reply;
  const char* logLine;
  bool retried;  // the page never went out: tried again after a full countdown
};

// GoogleTest prints a failing parameter through this. It has to stand in the namespace of EndCase
// to be found.
std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.reply; }

class DialEnd : public KeepsWatching, public ::testing::WithParamInterface<EndCase> {};

// Each reply comes 3 s after the dial. A call that ended leads through the hang-up to a newly
// armed modem, while a page that never went out leads to a second dial.
TEST_P(DialEnd, LeadsBackToWatching) {
  const EndCase& c = GetParam();
  modem.dialReply = std::string("\r\n") + c.reply + "\r\n";
  modem.dialReplyDelay = 3s;
  startWatching("1", "1");
  ring();
  // One minute takes 62 s from ring to dial: the first tick at 1 s shows 01:00, the tick at 61 s
  // shows 00:00, and the next one dials.
  loop.runFor(62s);
  ASSERT_EQ(dialCount(), 1);
  ASSERT_TRUE(loop.runUntil([&] { return logged(c.logLine); }, 5s));
  // Taken when the log line appears, not when the reply arrives; the hang-up second and the retry
  // countdown are both measured from here.
  Millis endAt = loop.now();
  EXPECT_EQ(logMessages(),
            (Strings{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager", c.logLine}));
  if (!c.retried) {
    EXPECT_EQ(status(), " Hanging Up");
    ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 2s));
    // The hang-up lasts one second, and the AT that arms the modem again marks its end.
    EXPECT_EQ(sentSince(endAt).back(),
              (std::pair<long, std::string>{(endAt + 1s).count(), "AT\r"}));
    // The count must start afresh: were the first call's ring still in it, the status would say 2.
    ring();
    loop.runPending();
    EXPECT_EQ(status(), " 1 Ring(s) Detected");
    EXPECT_EQ(phase(), WatchPhase::CountingDown);
  } else {
    EXPECT_EQ(status(), " Dialing Pager");  // until the first tick of the new countdown
    loop.runFor(1s);
    EXPECT_EQ(status(), " Dialout To Pager In 01:00");
    ringBurst(2);  // ring reporting is off during the retry, as after a busy line
    EXPECT_EQ(form().RingCount, 0);
    // Leaves the second dial unanswered, so that it does not end in yet another retry.
    modem.dialReply.reset();
    ASSERT_TRUE(loop.runUntil([&] { return dialCount() == 2; }, 70s));
    // The retry waits the full countdown again, 62 s from the log line and not from the first
    // dial.
    EXPECT_EQ(lastDialAt(), (endAt + 62s).count());
  }
  EXPECT_TRUE(app->boxes.empty());
}

// CONNECT carries a speed here to show that text after the word does not change how the reply is
// read.
INSTANTIATE_TEST_SUITE_P(
    KeepsWatching, DialEnd,
    ::testing::Values(EndCase{"NO CARRIER", "Pager Call Ended: No Carrier", false},
                      EndCase{"VOICE", "Pager Call Ended: Voice", false},
                      EndCase{"CONNECT 1200", "Pager Call Ended: Connect", false},
                      EndCase{"NO ANSWER", "Pager Call Ended: No Answer", false},
                      EndCase{"NO DIALTONE", "No Dial Tone, Reseting Timer", true},
                      EndCase{"ERROR", "Modem Error, Reseting Timer", true}),
    [](const auto& test) {
      // Test names may hold no spaces, so "NO CARRIER" becomes NOCARRIER and "CONNECT 1200"
      // becomes CONNECT. Two replies with the same letters would clash.
      std::string name;
      for (char ch : std::string(test.param.reply))
        if (std::isalpha(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

TEST_F(KeepsWatching, AConnectedCallIsDroppedWithDtrBeforeTheHangUp) {
  modem.dialReply = "\r\nCONNECT\r\n";
  modem.dialReplyDelay = 3s;
  startWatching("1", "0");
  ring();
  // With zero minutes the dial goes out 2 s after the ring, CONNECT comes 3 s later and DTR stays
  // low for 440 ms, so this status is due at about 5.4 s.
  ASSERT_TRUE(runUntilStatus(" Hanging Up", 10s));
  ASSERT_EQ(line.dtrChanges().size(), 2u);
  long connectAt = lastDialAt() + 3000;
  EXPECT_EQ(line.dtrChanges()[0].at.count(), connectAt);
  EXPECT_FALSE(line.dtrChanges()[0].raised);
  EXPECT_EQ(line.dtrChanges()[1].at.count(), connectAt + 440);
  EXPECT_TRUE(line.dtrChanges()[1].raised);
  // The hang-up status appears at the moment DTR rises again, not when CONNECT arrives.
  EXPECT_EQ(loop.now().count(), connectAt + 440);
}

// The call got through: a modem lost while it drops the call holds no page for it.
TEST_F(KeepsWatching, AModemLostWhileItDropsAConnectedCallPagesNoMore) {
  modem.dialReply = "\r\nCONNECT\r\n";
  modem.dialReplyDelay = 3s;
  startWatching("1", "0");
  ring();
  // The first change is DTR going low, so the loop stops at the start of the drop.
  ASSERT_TRUE(loop.runUntil([&] { return line.dtrChanges().size() == 1; }, 10s));
  loop.runFor(Millis(200));  // within the 440 ms of DTR held low
  pullPlug();
  EXPECT_EQ(status(), " Modem Lost On COM2");
  back();
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 6s));
  loop.runFor(2min);
  EXPECT_EQ(dialCount(), 1);
  // No "Page Held Until Modem Returns" here, unlike a loss before the dial has been answered.
  EXPECT_EQ(logMessages(),
            (Strings{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager",
                     "Pager Call Ended: Connect", "Modem Lost On COM2", "Modem Back On COM2"}));
  EXPECT_EQ(phase(), WatchPhase::WaitingForCall);
}

TEST_F(KeepsWatching, AReplyAfterTheDialTimeOutChangesNothing) {
  // As iaxmodem does: NO ANSWER 45 s after the dial, long after the time-out ended it.
  modem.dialReply = "\r\nNO ANSWER\r\n";
  // Counted from the last ring, the dial is at 2 s, its time-out has the line watched again at
  // about 33 s, and this reply lands at 47 s, inside the 20 s run that follows.
  modem.dialReplyDelay = 45s;
  startWatching("2", "0");
  ringBurst(2);
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 40s));
  loop.runFor(20s);
  EXPECT_EQ(status(), " Waiting For A Call");
  // The same reply in good time would have added "Pager Call Ended: No Answer".
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager"}));
  ringBurst(1);
  EXPECT_EQ(status(), " 1 Ring(s) Detected");
}

TEST_F(KeepsWatching, ALostModemIsShownOnceAndTriedEveryFiveSecondsUntilItIsBack) {
  startWatching("2", "5");
  Millis lostAt = loop.now();
  pullPlug();
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_EQ(logMessages().back(), "Modem Lost On COM2");
  EXPECT_EQ(app->boxTexts(), (Strings{"Lost the modem on COM2: the device was removed."}));
  loop.runFor(1min);
  // A minute of failed retries adds no second box.
  EXPECT_EQ(app->boxes.size(), 1u);
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_FALSE(line.isOpen());

  back();
  // Empties the record so that its first entry is what the program sends after the modem's return.
  line.clearSent();
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 6s));
  ASSERT_FALSE(sent().empty());
  EXPECT_EQ(sent().front().second, "AT\r");
  EXPECT_EQ((sent().front().first - lostAt.count()) % 5000, 0);  // on a 5-second step
  // The start and the retry that worked; the attempts that failed during the minute are not
  // counted.
  EXPECT_EQ(line.openings(), 2);
  EXPECT_EQ(logMessages().back(), "Modem Back On COM2");
  ringBurst(2);
  EXPECT_EQ(status(), " 2 Ring(s) Detected");
  EXPECT_EQ(logMessages().back(), "Countdown Initiated");
  EXPECT_EQ(app->boxes.size(), 1u);
}

TEST_F(KeepsWatching, SetupStopsTheRetries) {
  startWatching();
  pullPlug();
  choose(form().Setup1);
  back();
  loop.runFor(30s);
  EXPECT_FALSE(line.isOpen());
  // The port could be opened again for these 30 s, so a count still at 1 shows that no retry ran.
  EXPECT_EQ(line.openings(), 1);
  EXPECT_EQ(status(), " Waiting For Set-Up");
  click(okButton());
  EXPECT_EQ(phase(), WatchPhase::WaitingForCall);
  EXPECT_EQ(status(), " Waiting For A Call");
}

// On a clock from the ring, the loss comes at 10 s, the port is usable from 30 s, the retry at 35
// s finds it, and the page still leaves at 62 s.
TEST_F(KeepsWatching, ACountdownRunsOnWhileTheModemIsAwayAndThePageGoesOutWhenItEnds) {
  startWatching("1", "1");
  ring();
  Millis ringAt = loop.now();
  loop.runFor(10s);
  pullPlug();
  loop.runFor(20s);
  EXPECT_EQ(phase(), WatchPhase::AwayCountingDown);
  EXPECT_EQ(status(), " Modem Lost On COM2");  // the ticks do not hide the loss
  // The countdown can still be aborted while the modem is away.
  EXPECT_TRUE(abortButton().Visible());
  back();
  ASSERT_TRUE(loop.runUntil([&] { return status().rfind(" Dialout To Pager In ", 0) == 0; }, 6s));
  ASSERT_TRUE(loop.runUntil([&] { return dialCount() == 1; }, 40s));
  EXPECT_EQ(lastDialAt(), (ringAt + 62s).count());
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated",
                                    "Modem Lost On COM2", "Modem Back On COM2", "Dialed Pager"}));
  EXPECT_EQ(app->boxes.size(), 1u);  // the loss alone: the page did not fail
}

TEST_F(KeepsWatching, APageThatFallsDueWhileTheModemIsAwayGoesOutAsSoonAsItIsBack) {
  startWatching("1", "0");
  ring();
  // Half a second after the ring, before the first tick; the page falls due at 2 s, well inside
  // the 12 s that follow.
  loop.runFor(Millis(500));
  pullPlug();
  loop.runFor(12s);
  EXPECT_EQ(dialCount(), 0);
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_FALSE(abortButton().Visible());
  EXPECT_EQ(logMessages().back(), "Page Held Until Modem Returns");
  back();
  ASSERT_TRUE(loop.runUntil([&] { return dialCount() == 1; }, 6s));
  EXPECT_EQ(status(), " Dialing Pager");
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated",
                                    "Modem Lost On COM2", "Page Held Until Modem Returns",
                                    "Modem Back On COM2", "Dialed Pager"}));
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 40s));  // the time-out's way
  EXPECT_EQ(dialCount(), 1);
  EXPECT_EQ(app->boxes.size(), 1u);
}

// The dial the loss cut off may never have reached the pager, so it goes out again.
TEST_F(KeepsWatching, AModemLostDuringADialPagesAgainOnceBack) {
  startWatching("1", "0");
  ring();
  // The dial went out at 2 s and is still unanswered, so the loss strikes in the middle of it.
  loop.runFor(5s);
  ASSERT_EQ(dialCount(), 1);
  pullPlug();
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_EQ(logMessages().back(), "Page Held Until Modem Returns");
  back();
  ASSERT_TRUE(loop.runUntil([&] { return dialCount() == 2; }, 6s));
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager",
                                    "Modem Lost On COM2", "Page Held Until Modem Returns",
                                    "Modem Back On COM2", "Dialed Pager"}));
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 40s));
  // Time enough for a third dial to show itself, had the page stayed held after the second.
  loop.runFor(1min);
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_EQ(dialCount(), 2);
  ringBurst(1);
  EXPECT_EQ(status(), " 1 Ring(s) Detected");
}

TEST_F(KeepsWatching, ABusyRetryThatOutlivesALossDialsOnceTheModemIsBack) {
  modem.dialReply = "\r\nBUSY\r\n";
  modem.dialReplyDelay = 1s;
  startWatching("1", "1");
  ring();
  // The dial is at 62 s, BUSY at 63 s and the busy event 330 ms after that, so at 64 s the retry
  // countdown has just begun.
  loop.runFor(Millis(62000 + 2000));  // dialled, busy: the retry countdown runs
  ASSERT_TRUE(form().BusyRetry);
  modem.dialReply.reset();
  pullPlug();
  back();
  ASSERT_TRUE(loop.runUntil([&] { return dialCount() == 2; }, 70s));
  // The one box is the loss. A dial made on a newly armed modem with BusyRetry still set would add
  // "Modem is busy elsewhere."
  EXPECT_EQ(app->boxes.size(), 1u) << ::testing::PrintToString(app->boxTexts());
}

TEST_F(KeepsWatching, AnArmedModemIsAskedEveryTenMinutesAndNothingElseHappens) {
  startWatching();
  Millis armedAt = loop.now();
  line.clearSent();
  loop.runFor(60min);
  auto checks = sent();
  ASSERT_EQ(checks.size(), 6u);
  // The checks keep to whole periods from the arming: the first at 10 minutes, the sixth just as
  // the hour ends.
  for (std::size_t i = 0; i < checks.size(); ++i)
    EXPECT_EQ(checks[i], (std::pair<long, std::string>{
                             (armedAt + kCheckPeriod * static_cast<int>(i + 1)).count(), "AT\r"}));
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated"}));
  EXPECT_TRUE(app->boxes.empty());
}

TEST_F(KeepsWatching, AModemThatFallsSilentCountsAsLostUntilItAnswersAgain) {
  startWatching();
  modem.atReply.reset();
  loop.runFor(kCheckPeriod + kCmdTimeout);
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_EQ(logMessages().back(), "Modem Lost On COM2");
  EXPECT_FALSE(line.isOpen());
  EXPECT_TRUE(app->boxes.empty());  // the port itself never failed
  // Each retry opens the port, asks, hears nothing and closes it again.
  loop.runFor(1min);
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_EQ(countLogged("Modem Lost On COM2"), 1);
  // The port opens each time although the modem stays silent, so the openings grow while the loss
  // is logged once.
  EXPECT_GT(line.openings(), 2);
  modem.atReply = "\r\nOK\r\n";
  // Long enough for a try that asked in silence to run out its 10.01 s and for the next one to
  // follow.
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 20s));
  EXPECT_EQ(logMessages().back(), "Modem Back On COM2");
  EXPECT_TRUE(line.isOpen());
}

struct BackCase {
  const char* name;
  const char* atReply;
  bool back;
};

std::ostream& operator<<(std::ostream& out, const BackCase& c) { return out << c.name; }

class ComesBack : public KeepsWatching, public ::testing::WithParamInterface<BackCase> {};

// After a loss only a whole line "OK" or "ERROR" tells that the modem is back.
TEST_P(ComesBack, OnlyOnAWholeOkOrError) {
  const BackCase& c = GetParam();
  startWatching();
  pullPlug();
  // Set before the port can be opened again, so the first retry already hears this reply.
  modem.atReply = c.atReply;
  back();
  loop.runFor(1min);
  EXPECT_EQ(logged("Modem Back On COM2"), c.back);
  EXPECT_EQ(status(), c.back ? " Waiting For A Call" : " Modem Lost On COM2");
  EXPECT_EQ(phase(), c.back ? WatchPhase::WaitingForCall : WatchPhase::ModemAway);
  EXPECT_EQ(line.isOpen(), c.back);
}

// ERROR counts because it is an answer too, and letter case does not matter. BROKEN holds OK in
// its middle and OKAY? begins with it, so a search for the two letters would accept both.
INSTANTIATE_TEST_SUITE_P(KeepsWatching, ComesBack,
                         ::testing::Values(BackCase{"Ok", "\r\nOK\r\n", true},
                                           BackCase{"LowerCaseError", "\r\nerror\r\n", true},
                                           BackCase{"OkInsideAWord", "\r\nBROKEN\r\n", false},
                                           BackCase{"OkStartsALine", "\r\nOKAY?\r\n", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The regular check takes garbage for no answer, too.
TEST_F(KeepsWatching, GarbageAtTheCheckCountsAsLost) {
  startWatching();
  modem.atReply = "\r\nBROKEN\r\n";
  loop.runFor(kCheckPeriod + kCmdTimeout);
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_EQ(phase(), WatchPhase::ModemAway);
}

TEST_F(KeepsWatching, ARingDuringTheCheckIsCounted) {
  modem.atReplyDelay = 4s;
  startWatching("2", "5");
  Millis armedAt = loop.now();
  loop.runFor(kCheckPeriod + 1s);  // the check has asked; the reply is 3 s away
  ASSERT_EQ(sentSince(armedAt + kCheckPeriod).size(), 1u);
  ring();
  loop.runPending();
  EXPECT_EQ(status(), " 1 Ring(s) Detected");
  loop.runFor(5s);
  ring();
  loop.runPending();
  EXPECT_EQ(status(), " 2 Ring(s) Detected");
  EXPECT_EQ(logMessages().back(), "Countdown Initiated");
  // Runs past the check's time-out, so a check that the rings had left without its answer would
  // show up as a loss.
  loop.runFor(kCmdTimeout);
  EXPECT_TRUE(line.isOpen());
  EXPECT_FALSE(logged("Modem Lost On COM2"));
}

TEST_F(KeepsWatching, AModemLostWhileWatchingStartsIsTriedAgainLikeAnyOther) {
  modem.atReplyDelay = 5s;
  start();
  // The click on OK runs the loop until arming ends, so the loss has to come from a timer: at 1 s,
  // while the first reply is still 4 s away.
  loop.startTimer(1s, false, [&] { pullPlug(); }, "pull the plug while arming");
  click(okButton());
  loop.runPending();
  EXPECT_EQ(status(), " Modem Lost On COM2");
  EXPECT_EQ(phase(), WatchPhase::ModemAway);
  EXPECT_TRUE(settingsControlsHidden());
  EXPECT_EQ(app->boxTexts(), (Strings{"Lost the modem on COM2: the device was removed."}));
  back();
  // Up to 5 s until the next retry, plus the 5 s this modem takes to answer.
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 12s));
  choose(form().Setup1);
  EXPECT_FALSE(line.isOpen());
  EXPECT_TRUE(settingsControlsVisible());
}

TEST_F(KeepsWatching, AbortWhileTheModemIsAwaySaysItIsAway) {
  startWatching("1", "5");
  ring();
  loop.runFor(3s);
  pullPlug();
  click(abortButton());
  // With the modem present, an abort shows " Waiting For A Call" here.
  EXPECT_EQ(status(), " Modem Lost On COM2");
  back();
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 6s));
}

}  // namespace
}  // namespace zonbel::test
