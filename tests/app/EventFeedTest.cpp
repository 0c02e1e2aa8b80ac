// The one fan-out of the run on the virtual-time loop: every line of a whole call goes out as
// an event of its own kind, in order; the status line reaches the service manager's hook with
// a countdown once a minute; the home's state (ringing, page due, problem, caller) follows
// the watch; a command from outside logs its source; and the feed outlives the window it
// served, keeping what a reload did not change.
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <vector>

#include "app/EventFeed.h"
#include "notify/IsoTime.h"
#include "tests/paging/PagingFixture.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

using Strings = std::vector<std::string>;

const std::string kCallerId =
    "\r\nDATE=1222\r\n\r\nTIME=0003\r\n\r\nNAME=Modem B\r\n\r\nNMBR=2220002222\r\n";

// The pace of the status line as it leaves the program: each change, a running countdown
// (whose text changes every second) once a minute, a repeated text once.
TEST(EventFeedStatus, ACountdownGoesOutOnceAMinuteOtherChangesAtOnce) {
  VirtualEventLoop loop;
  EventFeed feed(loop, {});
  Strings told;
  feed.setStatusHook([&](const std::string& text) { told.push_back(text); });
  feed.statusShown(" Waiting For A Call");
  feed.statusShown(" Waiting For A Call");
  feed.statusShown(" 2 Ring(s) Detected");
  for (int left = 300; left >= 0; --left) {
    char text[40];
    std::snprintf(text, sizeof text, " Dialout To Pager In %02d:%02d", left / 60, left % 60);
    feed.statusShown(text);
    loop.runFor(Millis(1000));
  }
  feed.statusShown(" Dialing Pager");
  for (int left = 90; left >= 0; --left) {
    char text[40];
    std::snprintf(text, sizeof text, " Dialout To Pager In %02d:%02d", left / 60, left % 60);
    feed.statusShown(text);
    loop.runFor(Millis(1000));
  }
  feed.statusShown(" Hanging Up");
  feed.statusShown(" Hanging Up");
  EXPECT_EQ(told,
            (Strings{" Waiting For A Call", " 2 Ring(s) Detected", " Dialout To Pager In 05:00",
                     " Dialout To Pager In 04:00", " Dialout To Pager In 03:00",
                     " Dialout To Pager In 02:00", " Dialout To Pager In 01:00",
                     " Dialout To Pager In 00:00", " Dialing Pager", " Dialout To Pager In 01:30",
                     " Dialout To Pager In 00:30", " Hanging Up"}));
}

class EventFeedRun : public PagingFixture {
 protected:
  // The program with the init command that turns caller ID on, every event recorded.
  void startWithCallerId(const std::string& rings = "2", const std::string& minutes = "1") {
    modem.otherReplies["AT+VCID=1"] = "\r\nOK\r\n";
    start({"AT+VCID=1", ""});
    form().Events().setHistoryHook([this](const NotifyEvent& e) { events.push_back(e); });
    form().Events().setHomeStateHooks(
        {[this](const CallerId& c, const std::string& name, const std::string& time) {
           home.push_back("caller " + c.number + " " + name + " " + time);
         },
         [this](bool on) { home.push_back(on ? "ringing" : "quiet"); },
         [this](bool on) { home.push_back(on ? "problem" : "fine"); },
         [this](const std::optional<std::string>& at) {
           home.push_back("due " + at.value_or("none"));
         }});
    form().RingsToTrigger.setText(rings);
    form().Minutes.setText(minutes);
    click(okButton());
    ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
  }
  void deliver(const std::string& text) {
    line.deliver(text);
    loop.runPending();
  }
  Strings ids() const {
    Strings out;
    for (const NotifyEvent& e : events) out.push_back(e.id);
    return out;
  }
  std::string isoNow() const { return IsoTime(loop.localTime()); }

  std::vector<NotifyEvent> events;
  Strings home;
};

TEST_F(EventFeedRun, EveryLineOfAWholeCallIsAnEventOfItsOwnKindInOrder) {
  modem.dialReply = "\r\nNO CARRIER\r\n";
  modem.dialReplyDelay = 5s;
  startWithCallerId();
  deliver(kCallerId + "\r\nRING\r\n");
  loop.runFor(6s);
  deliver("\r\nRING\r\n");
  ASSERT_TRUE(runUntilStatus(" Hanging Up", 2min));
  EXPECT_EQ(ids(), (Strings{"caller", "ring", "ring", "countdown", "dialed", "call-ended"}));
  // Each call-log line since start-up is the line of the event that wrote it; a ring has none.
  Strings texts{"Zonbel Initiated"};
  for (const NotifyEvent& e : events)
    if (e.id != "ring") texts.push_back(e.text);
  EXPECT_EQ(texts, logMessages());
  const NotifyEvent& dialed = events[4];
  EXPECT_EQ(dialed.logLine, form().CallLog->Lines()[form().CallLog->Lines().Count() - 2]);
  EXPECT_EQ(dialed.caller, "2220002222 Modem B");
  EXPECT_EQ(dialed.callerNumber, "2220002222");
  EXPECT_EQ(dialed.rings, 2);
  EXPECT_EQ(events[1].text, "1 Ring(s) Detected");
  EXPECT_EQ(events[1].rings, 1);
}

TEST_F(EventFeedRun, TheHomeSeesTheRingingThePageDueAndTheCaller) {
  startWithCallerId();
  deliver(kCallerId + "\r\nRING\r\n");
  const std::string calledAt = isoNow();
  loop.runFor(6s);
  deliver("\r\nRING\r\n");
  ASSERT_TRUE(runUntilStatus(" Dialout To Pager In 00:00", 2min));
  loop.runFor(1s);
  ASSERT_EQ(status(), " Dialing Pager");
  const std::string dialledAt = isoNow();
  EXPECT_EQ(home, (Strings{"caller 2220002222 Modem B " + calledAt, "ringing", "due " + dialledAt,
                           "quiet", "due none"}));
}

TEST_F(EventFeedRun, AProblemWhileTheModemIsLostAndNoneOnceItIsBack) {
  startWithCallerId();
  line.failOpenWith("ie_BadId - Specified comport doesn't exist");
  line.pullPlug("the device was removed");
  loop.runPending();
  ASSERT_EQ(status(), " Modem Lost On COM2");
  line.failOpenWith("");
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 1min));
  EXPECT_EQ(home, (Strings{"problem", "fine"}));
  EXPECT_EQ(ids(), (Strings{"modem-lost", "modem-back"}));
}

TEST_F(EventFeedRun, APortThatWillNotOpenIsAProblemUntilWatchingStarts) {
  modem.otherReplies["AT+VCID=1"] = "\r\nOK\r\n";
  start({"AT+VCID=1", ""});
  form().Events().setHomeStateHooks(
      {nullptr, nullptr, [this](bool on) { home.push_back(on ? "problem" : "fine"); }, nullptr});
  line.failOpenWith("ie_BadId - Specified comport doesn't exist");
  click(okButton());
  EXPECT_EQ(home, (Strings{"problem"}));
  line.failOpenWith("");
  click(okButton());
  ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
  EXPECT_EQ(home, (Strings{"problem", "fine"}));
}

// A command from outside, at each point of a call: logged with its source where it applies,
// then done as its button does; let go where the button could not be pressed.
struct CommandCase {
  const char* name;
  RemoteCommand command;
  bool countingDown;  // asked while the countdown runs; else while the line waits
  Strings lastLines;  // the log's last lines after it
  bool dialled;
};

std::ostream& operator<<(std::ostream& out, const CommandCase& c) { return out << c.name; }

class RemoteCommands : public EventFeedRun, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(RemoteCommands, LogTheirSourceWhereTheyApply) {
  const CommandCase& c = GetParam();
  startWithCallerId("1", "5");
  if (c.countingDown) {
    deliver("\r\nRING\r\n");
    loop.runFor(3s);
    ASSERT_TRUE(IsCountingDown(phase()));
  }
  loop.dispatch([&] { form().Events().remoteCommand(c.command); });
  loop.runFor(2s);
  Strings log = logMessages();
  ASSERT_GE(log.size(), c.lastLines.size());
  EXPECT_EQ(Strings(log.end() - static_cast<long>(c.lastLines.size()), log.end()), c.lastLines);
  EXPECT_EQ(dialCount(), c.dialled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RemoteCommands,
    ::testing::Values(
        CommandCase{"TestWhileWaiting",
                    RemoteCommand::TestPage,
                    false,
                    {"Zonbel Initiated", "Test Page From MQTT", "Dialed Pager"},
                    true},
        CommandCase{"TestDuringCountdown",
                    RemoteCommand::TestPage,
                    true,
                    {"Zonbel Initiated", "Countdown Initiated"},
                    false},
        CommandCase{"AbortDuringCountdown",
                    RemoteCommand::Abort,
                    true,
                    {"Countdown Initiated", "Countdown Aborted From MQTT", "Countdown Aborted"},
                    false},
        CommandCase{"AbortWhileWaiting", RemoteCommand::Abort, false, {"Zonbel Initiated"}, false}),
    PrintedName());

// The lines the window and the program write, each with its own kind.
TEST_F(EventFeedRun, TheProgramsOwnLinesHaveKindsOfTheirOwn) {
  std::ofstream(folder / "zonbel.ini") << "ModemInit=AT+VCID=1\n";
  ::chmod(folder.c_str(), 0777);  // others could change it: refused
  EventFeed feed(loop, {});
  feed.setHistoryHook([this](const NotifyEvent& e) { events.push_back(e); });
  modem.otherReplies["AT+VCID=1"] = "\r\nERROR\r\n";
  program = std::make_unique<Program>(MainWindowServices{loop,
                                                         *app,
                                                         line,
                                                         programWide,
                                                         std::nullopt,
                                                         {"AT+VCID=1", ""},
                                                         [](const std::string&) {},
                                                         &feed});
  line.onStaleLockTakenOver(2);
  click(okButton());
  ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
  loop.runFor(1s);
  ::chmod(folder.c_str(), 0700);
  Strings texts;
  for (const NotifyEvent& e : events) texts.push_back(e.id + ": " + e.text);
  EXPECT_EQ(texts, (Strings{"started: Zonbel Initiated",
                            "settings-refused: ZONBEL.CFG Refused, Others Could Change It",
                            "settings-refused: zonbel.ini Refused, Others Could Change It",
                            "lock-taken-over: Stale Lock Taken Over On COM2",
                            "init-refused: Modem Init Refused"}));
  program.reset();
}

// The run's feed serves one window after another (a reload): what did not change stays, and
// the events of the new window go out through it.
TEST_F(EventFeedRun, OutlivesTheWindowAndKeepsWhatAReloadDidNotChange) {
  EventFeed feed(loop, {"", "/bin/true"});
  feed.setHistoryHook([this](const NotifyEvent& e) { events.push_back(e); });
  EventProgram* eventProgram = feed.program();
  ASSERT_NE(eventProgram, nullptr);
  auto windowWith = [&](const OptInSettings& optIns) {
    return std::make_unique<Program>(
        MainWindowServices{loop, *app, line, programWide, std::nullopt, optIns, nullptr, &feed});
  };
  auto first = windowWith({"", "/bin/true"});
  first.reset();
  feed.reconfigure({"", "/bin/true"});
  EXPECT_EQ(feed.program(), eventProgram) << "OnEvent did not change";
  auto second = windowWith({"", "/bin/true"});
  EXPECT_EQ(ids(), (Strings{"started", "started"}));
  EXPECT_EQ(events.back().logLine, second->Form1.CallLog->Lines()[0]);
  feed.reconfigure({"", "/bin/false"});
  EXPECT_NE(feed.program(), nullptr);
  EXPECT_NE(feed.program(), eventProgram) << "a changed one serves the next event";
  feed.reconfigure({"", ""});
  EXPECT_EQ(feed.program(), nullptr);
}

}  // namespace
}  // namespace zonbel::test
