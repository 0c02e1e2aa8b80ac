// One call with caller ID and an event program: ring, caller ID, ring, countdown, page. The
// log gets the caller before "Countdown Initiated", the program gets every line in order
// with the caller, and a program that hangs, fails or is missing is told of once, never in
// a box. The program runs for real; the watch runs in virtual time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/CaseName.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/QtWait.h"

namespace zonbel::test {
namespace {

using Lines = std::vector<std::string>;

const std::string kCallerId =
    "\r\nDATE=1222\r\n\r\nTIME=0003\r\n\r\nNAME=Modem B\r\n\r\nNMBR=2220002222\r\n";

class EventTimeline : public ProgramFixture {
 protected:
  std::string script(const std::string& body) {
    std::filesystem::path path = folder / "on-event.sh";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  std::string recorder() {
    return script(
        "printf '%s|%s|%s|%s|%s|%s|%s|%s\\n' \"$1\" \"$ZONBEL_EVENT\" \"$ZONBEL_CALLER\" "
        "\"$ZONBEL_EVENT_ID\" \"$ZONBEL_RINGS\" \"$ZONBEL_CALLER_NUMBER\" \"$ZONBEL_CALLER_NAME\" "
        "\"$ZONBEL_PORT\" >> '" +
        (folder / "events").string() + "'");
  }
  Lines recorded() {
    std::ifstream in(folder / "events");
    Lines lines;
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    return lines;
  }
  void startWith(const OptInSettings& optIns, const std::string& rings = "2") {
    start(optIns);
    if (EventProgram* events = eventProgram()) events->onRunEnded = [this] { ++ended; };
    form().RingsToTrigger.setText(rings);
    form().Minutes.setText("0");
    click(okButton());
    ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
  }
  EventProgram* eventProgram();
  // The program's runs so far have all ended (in real time, the virtual clock standing still).
  bool runsEnded(int count) {
    return loop.waitForDescriptors([&] { return ended >= count; }, kDeadline);
  }
  void deliver(const std::string& text) {
    line.deliver(text);
    loop.runPending();
  }

  int ended = 0;
};

EventProgram* EventTimeline::eventProgram() { return form().Events().program(); }

TEST_F(EventTimeline, TheCallerComesBeforeTheCountdownAndTheProgramGetsEveryEventInOrder) {
  startWith({"", recorder()});
  ASSERT_TRUE(runsEnded(1));  // "Zonbel Initiated"
  deliver("\r\nRING\r\n");
  ASSERT_TRUE(runsEnded(2));
  deliver(kCallerId);
  loop.runFor(Millis(1000));  // the report ends a quiet second after its last line
  ASSERT_TRUE(runsEnded(3));
  loop.runFor(Millis(4000));
  deliver("\r\nRING\r\n");
  ASSERT_TRUE(runsEnded(5));
  loop.runFor(Millis(2000));
  ASSERT_TRUE(runsEnded(6));
  EXPECT_EQ(logMessages(), (Lines{"Zonbel Initiated", "Caller 2220002222 Modem B",
                                  "Countdown Initiated", "Dialed Pager"}));
  // The event, ZONBEL_EVENT, ZONBEL_CALLER, the id, the rings, the number, the name, the port.
  // The port is known once the settings are read, after the first line.
  const std::string caller = "2220002222 Modem B|";
  EXPECT_EQ(
      recorded(),
      (Lines{
          "Zonbel Initiated|Zonbel Initiated||started|0|||0",
          "1 Ring(s) Detected|1 Ring(s) Detected||ring|1|||2",
          "Caller 2220002222 Modem B|Caller 2220002222 Modem B|" + caller +
              "caller|1|2220002222|Modem B|2",
          "2 Ring(s) Detected|2 Ring(s) Detected|" + caller + "ring|2|2220002222|Modem B|2",
          "Countdown Initiated|Countdown Initiated|" + caller + "countdown|2|2220002222|Modem B|2",
          "Dialed Pager|Dialed Pager|" + caller + "dialed|2|2220002222|Modem B|2"}));
  EXPECT_TRUE(app->boxes.empty());
}

// A program that writes without end, run for every event of a call: each run's output is cut
// at its cap and the run ends on its broken pipe, no failure; the call goes on its own time.
TEST_F(EventTimeline, AProgramThatWritesWithoutEndLeavesTheCallOnTime) {
  testing::internal::CaptureStderr();
  startWith({"", script("exec yes")});
  ASSERT_TRUE(runsEnded(1));  // "Zonbel Initiated"
  deliver("\r\nRING\r\n");
  ASSERT_TRUE(runsEnded(2));
  loop.runFor(Millis(4000));
  deliver("\r\nRING\r\n");
  ASSERT_TRUE(runsEnded(4));  // the ring and the countdown
  loop.runFor(Millis(2000));
  ASSERT_TRUE(runsEnded(5));
  const std::string standardError = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logMessages(), (Lines{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager"}));
  std::size_t cut = 0;
  for (std::size_t at = 0;
       (at = standardError.find("(further output of this run left out)", at)) != std::string::npos;
       ++at)
    ++cut;
  EXPECT_EQ(cut, 5u) << standardError;
  EXPECT_TRUE(app->boxes.empty());
}

TEST_F(EventTimeline, OnlyTheEventTypesNamedStartTheProgram) {
  startWith({"", recorder(), "caller, dialed"});
  deliver(kCallerId + "\r\nRING\r\n");
  loop.runFor(Millis(1000));
  // The caller's run ends before the dial's starts, so that the two cannot write in turn.
  ASSERT_TRUE(runsEnded(1));
  loop.runFor(Millis(4000));
  deliver("\r\nRING\r\n");
  loop.runFor(Millis(2000));
  ASSERT_TRUE(runsEnded(2));
  Lines events = recorded();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].substr(0, events[0].find('|')), "Caller 2220002222 Modem B");
  EXPECT_EQ(events[1].substr(0, events[1].find('|')), "Dialed Pager");
}

TEST_F(EventTimeline, AnEventTypeThatDoesNotExistIsToldAndLetsNothingThrough) {
  testing::internal::CaptureStderr();
  startWith({"", recorder(), "dailed"});
  std::string standardError = testing::internal::GetCapturedStderr();
  EXPECT_EQ(standardError.find("zonbel: --on-event-types (OnEventTypes) names no such event: "
                               "dailed; the events are started, ring, caller"),
            0u)
      << standardError;
  EXPECT_EQ(eventProgram()->running(), 0);  // not even for "Zonbel Initiated"
}

TEST_F(EventTimeline, ABlockBeforeTheTriggerRingIsLoggedFirstAndTheCallerEndsWithThePageCall) {
  startWith({"", recorder()}, "1");
  ASSERT_TRUE(runsEnded(1));
  deliver(kCallerId + "\r\nRING\r\n");  // iaxmodem's way: the block, then the first ring
  EXPECT_EQ(logMessages(),
            (Lines{"Zonbel Initiated", "Caller 2220002222 Modem B", "Countdown Initiated"}));
  ASSERT_TRUE(runsEnded(3));
  loop.runFor(Millis(2000));
  EXPECT_EQ(logMessages().back(), "Dialed Pager");
  ASSERT_TRUE(runsEnded(4));
  EXPECT_EQ(form().Caller().text(), "2220002222 Modem B");
  loop.runFor(Millis(31000));  // the dial time-out ends the page call
  EXPECT_EQ(form().Caller().text(), "");
}

TEST_F(EventTimeline, WithoutEitherSettingOnlyAtGoesOutAndTheLogIsAsBefore) {
  startWith({"", ""});
  EXPECT_EQ(form().Events().program(), nullptr);
  EXPECT_EQ(line.sentText(), "AT\r");
  // A modem whose stored profile reports caller ID anyway changes nothing either.
  deliver(kCallerId + "\r\nRING\r\n");
  deliver("\r\nRING\r\n");
  EXPECT_EQ(logMessages(), (Lines{"Zonbel Initiated", "Countdown Initiated"}));
}

TEST_F(EventTimeline, AnInitCommandTheModemRefusesIsToldOnceAndWatchingGoesOn) {
  modem.otherReplies["AT+VCID=1"] = "\r\nERROR\r\n";
  testing::internal::CaptureStderr();
  startWith({"AT+VCID=1", ""}, "1");
  deliver("\r\nRING\r\n");
  loop.runFor(Millis(40000));  // the page, its dial time-out and the re-arm: init again
  std::string standardError = testing::internal::GetCapturedStderr();
  EXPECT_EQ(logMessages(), (Lines{"Zonbel Initiated", "Modem Init Refused", "Countdown Initiated",
                                  "Dialed Pager"}));
  EXPECT_EQ(standardError,
            "zonbel: the modem answered ERROR to the init command \"AT+VCID=1\"; watching goes "
            "on without it\n");
  std::string sent = line.sentText();
  EXPECT_EQ(sent.find("AT+VCID=1\rAT\r"), 0u) << sent;
  EXPECT_NE(sent.rfind("AT+VCID=1\rAT\r"), 0u) << "the re-arm sends it again: " << sent;
  EXPECT_TRUE(app->boxes.empty());
  EXPECT_EQ(status(), " Waiting For A Call");
}

struct TroubleCase {
  const char* name;
  const char* body;  // nullptr: no such program
  const char* logMessage;
  const char* standardError;
};

std::ostream& operator<<(std::ostream& out, const TroubleCase& c) { return out << c.name; }

class EventProgramTrouble : public EventTimeline,
                            public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(EventProgramTrouble, IsToldOnceInTheLogAndOnStandardErrorNeverInABox) {
  const TroubleCase& c = GetParam();
  std::string programPath = c.body ? script(c.body) : (folder / "no-such-program").string();
  testing::internal::CaptureStderr();
  startWith({"", programPath}, "1");
  // Two calls, each logged as the caller, the countdown and the page: seven lines in all
  // with "Zonbel Initiated". A run that ends by itself is waited for before virtual time
  // moves on, so that it does not count as over the time limit; a hung one is ended by it.
  bool hangs = c.body && std::string(c.body).find("sleep") != std::string::npos;
  int runs = 1;
  for (int call = 1; call <= 2; ++call) {
    deliver(kCallerId + "\r\nRING\r\n");
    runs += 3;  // the caller, the ring and the countdown
    if (!hangs) {
      ASSERT_TRUE(runsEnded(runs));
    }
    loop.runFor(Millis(2000));  // the page
    ++runs;
    if (!hangs) {
      ASSERT_TRUE(runsEnded(runs));
    }
    loop.runFor(Millis(38000));  // the page call's end, and the 30 s limit
    // Hung runs go one after another, each at its own 30 s limit.
    while (hangs && ended < runs) {
      const int before = ended;
      loop.runFor(Millis(30000));
      ASSERT_TRUE(runsEnded(before + 1));
    }
    ASSERT_TRUE(runsEnded(runs));
  }
  std::string standardError = testing::internal::GetCapturedStderr();
  EXPECT_EQ(countLogged(c.logMessage), 1)
      << ::testing::PrintToString(logMessages()) << standardError;
  EXPECT_EQ(countLogged("Dialed Pager"), 2);
  EXPECT_NE(standardError.find(c.standardError), std::string::npos) << standardError;
  EXPECT_EQ(standardError.find(c.standardError), standardError.rfind(c.standardError));
  EXPECT_TRUE(app->boxes.empty());
  EXPECT_TRUE(form().Watching);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EventProgramTrouble,
    ::testing::Values(
        TroubleCase{"Hangs", "exec sleep 600", "Event Program Timed Out", "ran longer than 30 s"},
        TroubleCase{"Fails", "exit 1", "Event Program Failed", "exited with status 1"},
        TroubleCase{"Missing", nullptr, "Event Program Did Not Start", "could not be started"}),
    PrintedName());

}  // namespace
}  // namespace zonbel::test
