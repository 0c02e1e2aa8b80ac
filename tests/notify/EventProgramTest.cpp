// The program run on every call-log line: what it gets, how many run, the time limit, and
// troubles reported once per kind. Tiny shell scripts play the program; the time limit runs
// on the virtual clock, and the tests wait for the programs' ends as Qt reports them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/VirtualEventLoop.h"
#include "notify/ChildProcess.h"
#include "notify/EventEnvironment.h"
#include "notify/EventProgram.h"
#include "tests/support/CaseName.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

class EventProgramTest : public ::testing::Test {
 protected:
  std::string script(const std::string& name, const std::string& body) {
    std::filesystem::path path = dir.path() / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  std::string file(const std::string& name) const { return (dir.path() / name).string(); }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::unique_ptr<EventProgram> program(const std::string& path) {
    auto made = std::make_unique<EventProgram>(
        loop, path,
        EventProgramOutputs{[this](const EventTroubleReport& r) { reports.push_back(r); },
                            [this](const std::string& text) { output.push_back(text); }},
        KeptEnvironment(environ));
    made->onRunEnded = [this] { ++ended; };
    return made;
  }
  // The runs' ends come through the loop's watched descriptors, in real time; the virtual
  // clock stands still meanwhile, so no time limit runs out while a run is waited for. The
  // deadline grows with the runs still to come: they start one after another.
  bool waitForEnds(int count) {
    const int runs = std::max(1, count - ended);
    return loop.waitForDescriptors([&] { return ended >= count; }, kDeadline * runs);
  }
  // Waits, with a deadline, for a state of the system that no descriptor announces.
  bool waitUntil(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + kDeadline;
    while (!done() && Clock::now() < end) {
      loop.runPending();
      ::poll(nullptr, 0, 10);
    }
    return done();
  }
  // The pids a file holds, one a line, once it holds `count` of them.
  std::vector<pid_t> pids(const std::string& name, std::size_t count) {
    std::vector<pid_t> found;
    waitUntil([&] {
      found.clear();
      std::ifstream in(file(name));
      for (pid_t pid; in >> pid;) found.push_back(pid);
      return found.size() >= count;
    });
    return found;
  }
  // True once no process has `pid`. An orphan whose parent went comes to this test as its
  // subreaper, and is reaped here: a zombie still answers kill(pid, 0).
  bool gone(pid_t pid) {
    return waitUntil([pid] {
      ::waitpid(pid, nullptr, WNOHANG);
      return ::kill(pid, 0) != 0 && errno == ESRCH;
    });
  }
  static NotifyEvent Event(std::string text, std::string caller = {}) {
    return {text, " Tue Dec 22 00:03:07 2026  " + text, std::move(caller)};
  }

  TempDir dir;
  VirtualEventLoop loop;
  std::vector<EventTroubleReport> reports;
  std::vector<std::string> output;  // the lines passed on to standard error
  int ended = 0;
};

TEST_F(EventProgramTest, GetsTheEventTheLineAndTheCallerAsTheyAreWithoutAShell) {
  std::string out = file("out");
  auto hook = program(
      script("record.sh",
             "printf '[%s]\\n' \"$#\" \"$1\" \"$2\" \"$ZONBEL_EVENT\" \"$ZONBEL_CALLER\" >> '" +
                 out + "'"));
  std::string hostile = "Caller $(touch pwned) `touch pwned`; 'q' \"d\" *";
  hook->run(Event(hostile, "--help -x $HOME"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(read("out"), "[2]\n[" + hostile + "]\n[ Tue Dec 22 00:03:07 2026  " + hostile + "]\n[" +
                             hostile + "]\n[--help -x $HOME]\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  EXPECT_TRUE(reports.empty());
}

TEST_F(EventProgramTest, GetsTheTypedEventAndASmallEnvironment) {
  ::setenv("ZONBEL_WEBHOOK_URL", "http://127.0.0.1:1/hook", 1);
  ::setenv("ZONBEL_MQTT_PASSWORD", "secret", 1);
  ::setenv("SOME_OTHER_VARIABLE", "x", 1);
  std::string out = file("out");
  auto hook = program(script("env.sh", "env | LC_ALL=C sort > '" + out + "'"));
  ::unsetenv("ZONBEL_MQTT_PASSWORD");
  ::unsetenv("SOME_OTHER_VARIABLE");
  NotifyEvent event = Event("Dialed Pager", "2220002222 Modem B");
  event.id = "dialed";
  event.callerNumber = "2220002222";
  event.callerName = "Modem B";
  event.rings = 2;
  event.time = "2026-12-25T14:05:00+01:00";
  event.port = 3;
  hook->run(event);
  ASSERT_TRUE(waitForEnds(1));
  std::string env = read("out");
  for (const char* wanted :
       {"ZONBEL_EVENT=Dialed Pager\n", "ZONBEL_EVENT_ID=dialed\n",
        "ZONBEL_CALLER_NUMBER=2220002222\n", "ZONBEL_CALLER_NAME=Modem B\n", "ZONBEL_RINGS=2\n",
        "ZONBEL_TIME=2026-12-25T14:05:00+01:00\n", "ZONBEL_PORT=3\n",
        "ZONBEL_WEBHOOK_URL=http://127.0.0.1:1/hook\n", "\nPATH="})
    EXPECT_NE(env.find(wanted), std::string::npos) << wanted << " in\n" << env;
  EXPECT_NE(env.find("ZONBEL_EVENT_JSON={\"event\":\"dialed\""), std::string::npos) << env;
  EXPECT_EQ(env.find("secret"), std::string::npos) << env;
  EXPECT_EQ(env.find("SOME_OTHER_VARIABLE"), std::string::npos) << env;
  ::unsetenv("ZONBEL_WEBHOOK_URL");
}

TEST_F(EventProgramTest, NoDescriptorOfTheProgramsReachesIt) {
  int held = ::open("/dev/null", O_RDONLY);  // as a port or socket would be: inherited if left
  ASSERT_GE(held, 3);
  std::string out = file("out");
  auto hook =
      program(script("fds.sh", "[ -e /proc/$$/fd/" + std::to_string(held) + " ] && echo held > '" +
                                   out + "'; echo checked >> '" + out + "'"));
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  ::close(held);
  EXPECT_EQ(read("out"), "checked\n");
}

TEST_F(EventProgramTest, ItsOutputGoesToStandardErrorWithItsNameInFrontBounded) {
  testing::internal::CaptureStdout();
  std::string path = script("chatty.sh",
                            "i=0; while [ $i -lt 50 ]; do echo line $i; i=$((i+1)); done; "
                            "echo to-stderr >&2; printf 'no line end'");
  auto hook = program(path);
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(output.size(), static_cast<std::size_t>(kMostOutputLines) + 1);
  EXPECT_EQ(output[0], "zonbel: event program " + path + ": line 0");
  EXPECT_EQ(output[kMostOutputLines - 1], "zonbel: event program " + path + ": line 9");
  EXPECT_EQ(output.back(),
            "zonbel: event program " + path + ": (further output of this run left out)");
}

TEST_F(EventProgramTest, ALongLineIsCutAndTheLastLineNeedsNoLineEnd) {
  std::string path = script("long.sh", "printf '%0300d\\nlast' 0");
  auto hook = program(path);
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  std::string prefix = "zonbel: event program " + path + ": ";
  ASSERT_EQ(output.size(), 2u);
  EXPECT_EQ(output[0], prefix + std::string(kLongestOutputLine, '0'));
  EXPECT_EQ(output[1], prefix + "last");
}

TEST_F(EventProgramTest, TheCallerIsEmptyWhenTheEventHasNone) {
  std::string out = file("out");
  auto hook =
      program(script("record.sh", "printf '[%s]' \"${ZONBEL_CALLER-unset}\" > '" + out + "'"));
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(read("out"), "[]");
}

TEST_F(EventProgramTest, AProgramOnThePathIsFoundByItsName) {
  auto hook = program("true");
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_TRUE(reports.empty());
}

TEST_F(EventProgramTest, EventsRunInOrderOneAfterAnother) {
  std::string out = file("out");
  auto hook = program(script("record.sh", "printf '%s\\n' \"$1\" >> '" + out + "'"));
  for (int i = 1; i <= 3; ++i) {
    hook->run(Event("e" + std::to_string(i)));
    ASSERT_TRUE(waitForEnds(i));
  }
  EXPECT_EQ(read("out"), "e1\ne2\ne3\n");
}

TEST_F(EventProgramTest, OneRunsAtATimeTheRestWaitInOrderAndOneOverTheTimeLimitIsEnded) {
  // The background sleeps outlive their shells unless the whole group is ended; once their
  // shell is gone, they are this test's to reap.
  struct Subreaper {
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } subreaper;
  auto hook =
      program(script("hang.sh", "printf '%s\\n' \"$1\" >> '" + file("order") +
                                    "'; sleep 600 & echo $! >> '" + file("pids") + "'; wait"));
  for (int i = 1; i <= 3; ++i) hook->run(Event("e" + std::to_string(i)));
  EXPECT_EQ(hook->running(), 1);
  EXPECT_EQ(hook->waiting(), 2u);
  // The shell has its sleep going before the limit can end it.
  ASSERT_EQ(pids("pids", 1).size(), 1u);
  loop.runFor(Millis(29999));
  EXPECT_EQ(ended, 0);
  loop.runFor(Millis(1));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(hook->running(), 1);
  EXPECT_EQ(hook->waiting(), 1u);
  ASSERT_EQ(pids("pids", 2).size(), 2u);
  loop.runFor(Millis(30000));
  ASSERT_TRUE(waitForEnds(2));
  ASSERT_EQ(pids("pids", 3).size(), 3u);
  loop.runFor(Millis(30000));
  ASSERT_TRUE(waitForEnds(3));
  EXPECT_EQ(hook->running(), 0);
  for (pid_t sleep : pids("pids", 3)) EXPECT_TRUE(gone(sleep)) << sleep;
  EXPECT_EQ(read("order"), "e1\ne2\ne3\n");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, EventTrouble::TimedOut);
  EXPECT_EQ(reports[0].logMessage, "Event Program Timed Out");
  EXPECT_NE(reports[0].detail.find("hang.sh\" ran longer than 30 s"), std::string::npos)
      << reports[0].detail;
}

// While the first run hangs, more events come than may wait: the oldest waiting go first,
// told once; once it has caught up, a second flood is told again.
TEST_F(EventProgramTest, TheOldestWaitingAreDroppedToldOncePerOutage) {
  std::string out = file("out");
  auto hook = program(script("first-hangs.sh", "printf '%s\\n' \"$1\" >> '" + out +
                                                   "'; case \"$1\" in h*) exec sleep 600;; esac"));
  auto flood = [&](const std::string& tag) {
    std::remove(out.c_str());
    hook->run(Event("h" + tag));
    for (std::size_t i = 0; i < kMostWaiting + 3; ++i) hook->run(Event(tag + std::to_string(i)));
    EXPECT_EQ(hook->running(), 1);
    EXPECT_EQ(hook->waiting(), kMostWaiting);
    ASSERT_TRUE(
        loop.waitForDescriptors([&] { return read("out") == "h" + tag + "\n"; }, kDeadline));
    loop.runFor(kEventProgramTimeLimit);
    ASSERT_TRUE(waitForEnds(ended + static_cast<int>(kMostWaiting) + 1));
  };
  flood("a");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].kind, EventTrouble::Dropped);
  EXPECT_EQ(reports[0].logMessage, "Event Program Busy, Events Dropped");
  EXPECT_EQ(reports[1].kind, EventTrouble::TimedOut);
  std::remove(out.c_str());
  hook->run(Event("a-last"));
  ASSERT_TRUE(waitForEnds(static_cast<int>(kMostWaiting) + 2));
  std::string ran = read("out");
  EXPECT_EQ(ran, "a-last\n");
  flood("b");
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[2].kind, EventTrouble::Dropped);
  EXPECT_EQ(reports[3].kind, EventTrouble::TimedOut);
}

TEST_F(EventProgramTest, TheNewestEventsAreThoseKeptWhenTheOldestAreDropped) {
  std::string out = file("out");
  auto hook = program(script("first-hangs.sh", "printf '%s\\n' \"$1\" >> '" + out +
                                                   "'; [ \"$1\" = e0 ] && exec sleep 600; :"));
  const int total = 1 + static_cast<int>(kMostWaiting) + 3;
  for (int i = 0; i < total; ++i) hook->run(Event("e" + std::to_string(i)));
  ASSERT_TRUE(loop.waitForDescriptors([&] { return read("out") == "e0\n"; }, kDeadline));
  loop.runFor(kEventProgramTimeLimit);
  ASSERT_TRUE(waitForEnds(1 + static_cast<int>(kMostWaiting)));
  std::string expected = "e0\n";
  for (int i = 4; i < total; ++i) expected += "e" + std::to_string(i) + "\n";
  EXPECT_EQ(read("out"), expected);
}

// The program's end ends the run going, with its group, and what waits never runs.
TEST_F(EventProgramTest, EndingAllRunsLeavesNothingBehind) {
  struct Subreaper {
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } subreaper;
  auto hook = program(script(
      "hang.sh", "printf '%s\\n' \"$1\" >> '" + file("order") + "'; echo $$ >> '" + file("pids") +
                     "'; sleep 600 & echo $! >> '" + file("pids") + "'; wait"));
  for (int i = 1; i <= 3; ++i) hook->run(Event("e" + std::to_string(i)));
  std::vector<pid_t> running = pids("pids", 2);
  ASSERT_EQ(running.size(), 2u);
  hook->EndAllRuns();
  EXPECT_EQ(hook->running(), 0);
  EXPECT_EQ(hook->waiting(), 0u);
  for (pid_t pid : running) EXPECT_TRUE(gone(pid)) << pid;
  loop.runPending();
  EXPECT_EQ(read("order"), "e1\n");
  // Going away does the same.
  hook->run(Event("e4"));
  running = pids("pids", 4);
  ASSERT_EQ(running.size(), 4u);
  hook.reset();
  for (pid_t pid : running) EXPECT_TRUE(gone(pid)) << pid;
}

// A program that writes without end costs the loop its capped lines, then its pipe is closed:
// it ends on SIGPIPE, which is no failure of its own, while the watch's timers run on time.
TEST_F(EventProgramTest, AProgramThatWritesWithoutEndIsCutAndEndsOnItsBrokenPipe) {
  int ticks = 0;
  EventLoop::TimerId watch = loop.startTimer(
      Millis(1000), true, [&] { ++ticks; }, "watch tick");
  auto hook = program(script("yes.sh", "exec yes"));
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  loop.runFor(Millis(3000));
  loop.stopTimer(watch);
  EXPECT_EQ(ticks, 3);
  ASSERT_EQ(output.size(), static_cast<std::size_t>(kMostOutputLines) + 1);
  EXPECT_EQ(output[0], "zonbel: event program " + file("yes.sh") + ": y");
  EXPECT_EQ(output.back(),
            "zonbel: event program " + file("yes.sh") + ": (further output of this run left out)");
  EXPECT_TRUE(reports.empty());
}

TEST_F(EventProgramTest, OutputOfAFewLongLinesIsCappedInBytesToo) {
  std::string path =
      script("wide.sh", "i=0; while [ $i -lt 9 ]; do printf '%01000d\\n' 0; i=$((i+1)); done");
  auto hook = program(path);
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  // 4096 bytes hold four lines of 1001 and the start of a fifth.
  ASSERT_EQ(output.size(), 6u);
  EXPECT_EQ(output.back(),
            "zonbel: event program " + path + ": (further output of this run left out)");
  EXPECT_TRUE(reports.empty());
}

TEST_F(EventProgramTest, OutputThatJustFitsHasNoNote) {
  auto hook = program(script("ten.sh", "i=0; while [ $i -lt 10 ]; do echo $i; i=$((i+1)); done"));
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  EXPECT_EQ(output.size(), static_cast<std::size_t>(kMostOutputLines));
}

// A NUL would end the journal's line and let "<0>" start one of its own at emergency level; a
// CR or an escape sequence would overwrite what a terminal shows.
TEST_F(EventProgramTest, ControlCharactersOfItsOutputAreReplaced) {
  std::string path = script("forge.sh", "printf 'a\\000<0>forged\\rover\\033[2J\\177\\tz\\n'");
  auto hook = program(path);
  hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(1));
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0], "zonbel: event program " + path + ": a?<0>forged?over?[2J??z");
}

// Set on the run's process right after its start, so that what it starts inherits it.
TEST_F(EventProgramTest, RunsAtALowerPriorityThanTheWatch) {
  errno = 0;
  const int own = ::getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  auto hook = program(script("hang.sh", "exec sleep 600"));
  hook->run(Event("Dialed Pager"));
  ASSERT_GT(hook->runningPid(), 0);
  errno = 0;
  EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(hook->runningPid())),
            std::min(own + kEventProgramNiceness, 19));
  EXPECT_EQ(errno, 0);
}

// Each kind of trouble is told once per outage: a run that went well ends the outage.
struct OutageCase {
  const char* name;
  std::vector<const char*> runs;  // "ok", "fail", "hang", "missing", "yes"
  std::vector<EventTrouble> told;
};

std::ostream& operator<<(std::ostream& out, const OutageCase& c) { return out << c.name; }

class EventProgramOutage : public EventProgramTest,
                           public ::testing::WithParamInterface<OutageCase> {};

TEST_P(EventProgramOutage, IsToldOncePerOutage) {
  const std::string path = file("hook");
  auto hook = program(path);
  for (const std::string run : GetParam().runs) {
    std::filesystem::remove(path);
    if (run == "ok") script("hook", "exit 0");
    if (run == "fail") script("hook", "exit 3");
    if (run == "hang") script("hook", "exec sleep 600");
    if (run == "yes") script("hook", "exec yes");
    hook->run(Event(run));
    if (run == "hang") loop.runFor(kEventProgramTimeLimit);
    ASSERT_TRUE(waitForEnds(ended + 1)) << run;
  }
  std::vector<EventTrouble> told;
  for (const EventTroubleReport& report : reports) told.push_back(report.kind);
  EXPECT_EQ(told, GetParam().told);
}

using T = EventTrouble;
INSTANTIATE_TEST_SUITE_P(
    Sequences, EventProgramOutage,
    ::testing::Values(
        OutageCase{"FailFailFail", {"fail", "fail", "fail"}, {T::Failed}},
        OutageCase{"FailOkFail", {"fail", "ok", "fail"}, {T::Failed, T::Failed}},
        OutageCase{"HangHangOkHang", {"hang", "hang", "ok", "hang"}, {T::TimedOut, T::TimedOut}},
        OutageCase{"MissingOkMissing",
                   {"missing", "missing", "ok", "missing"},
                   {T::DidNotStart, T::DidNotStart}},
        // Another kind of trouble does not end an outage.
        OutageCase{"FailHangFail", {"fail", "hang", "fail"}, {T::Failed, T::TimedOut}},
        OutageCase{"FailMissingFailOkMissing",
                   {"fail", "missing", "fail", "ok", "missing"},
                   {T::Failed, T::DidNotStart, T::DidNotStart}},
        // A run cut for its output and ended by its broken pipe went well.
        OutageCase{"FailYesFail", {"fail", "yes", "fail"}, {T::Failed, T::Failed}}),
    PrintedName());

struct TroubleCase {
  const char* name;
  const char* body;  // nullptr: no such program; "-": a file that may not be run
  EventTrouble kind;
  const char* logMessage;
  const char* detail;
};

std::ostream& operator<<(std::ostream& out, const TroubleCase& c) { return out << c.name; }

class EventProgramTrouble : public EventProgramTest,
                            public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(EventProgramTrouble, IsReportedOnceForManyEvents) {
  const TroubleCase& c = GetParam();
  std::string path = file("missing");
  if (c.body && std::string(c.body) == "-") {
    path = file("plain");
    std::ofstream(path) << "#!/bin/sh\n";
  } else if (c.body) {
    path = script("trouble.sh", c.body);
  }
  auto hook = program(path);
  for (int i = 0; i < 3; ++i) hook->run(Event("Dialed Pager"));
  ASSERT_TRUE(waitForEnds(3));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, c.kind);
  EXPECT_EQ(reports[0].logMessage, c.logMessage);
  EXPECT_NE(reports[0].detail.find(c.detail), std::string::npos) << reports[0].detail;
  EXPECT_EQ(reports[0].detail.find("zonbel: event program \"" + path + "\""), 0u)
      << reports[0].detail;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EventProgramTrouble,
    ::testing::Values(TroubleCase{"Missing", nullptr, EventTrouble::DidNotStart,
                                  "Event Program Did Not Start", "could not be started"},
                      TroubleCase{"NotExecutable", "-", EventTrouble::DidNotStart,
                                  "Event Program Did Not Start", "could not be started"},
                      TroubleCase{"NonZeroExit", "exit 3", EventTrouble::Failed,
                                  "Event Program Failed", "exited with status 3"},
                      TroubleCase{"KilledBySignal", "kill -9 $$", EventTrouble::Failed,
                                  "Event Program Failed", "ended by a signal"}),
    PrintedName());

}  // namespace
}  // namespace zonbel::test
