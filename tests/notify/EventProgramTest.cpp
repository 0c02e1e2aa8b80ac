// The program run on every call-log line: what it gets, how many run, the time limit, and
// troubles reported once per kind. Tiny shell scripts play the program; the time limit runs
// on the virtual clock, and the tests wait for the programs' ends as Qt reports them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/QtEventLoop.h"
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
        virtualLoop, path,
        EventProgramOutputs{[this](const EventTroubleReport& r) { reports.push_back(r); },
                            [this](const std::string& text) { output.push_back(text); }},
        KeptEnvironment(environ));
    // The end is handled on the virtual loop; a call posted to Qt's loop ends the wait there.
    made->onRunEnded = [this] {
      ++ended;
      qtLoop.post([] {}, "event program ended");
    };
    return made;
  }
  bool waitForEnds(int count) {
    return WaitFor(
        qtLoop, [&] { return ended >= count; }, kDeadline);
  }
  // The pids a file holds, one a line, once it holds `count` of them.
  std::vector<pid_t> pids(const std::string& name, std::size_t count) {
    std::vector<pid_t> found;
    auto read = [&] {
      found.clear();
      std::ifstream in(file(name));
      for (pid_t pid; in >> pid;) found.push_back(pid);
      return found.size() >= count;
    };
    for (int round = 0; round < 500 && !read(); ++round) RunFor(qtLoop, Millis(10));
    return found;
  }
  // True once no process has `pid`. An orphan whose parent went comes to this test as its
  // subreaper, and is reaped here: a zombie still answers kill(pid, 0).
  bool gone(pid_t pid) {
    auto dead = [pid] {
      ::waitpid(pid, nullptr, WNOHANG);
      return ::kill(pid, 0) != 0 && errno == ESRCH;
    };
    for (int round = 0; round < 500 && !dead(); ++round) RunFor(qtLoop, Millis(10));
    return dead();
  }
  static NotifyEvent Event(std::string text, std::string caller = {}) {
    return {text, " Tue Dec 22 00:03:07 2026  " + text, std::move(caller)};
  }

  TempDir dir;
  QtEventLoop qtLoop;
  VirtualEventLoop virtualLoop;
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

TEST_F(EventProgramTest, FourRunAtOnceTheRestWaitAndOneOverTheTimeLimitIsEnded) {
  // The background sleeps outlive their shells unless the whole group is ended; once their
  // shell is gone, they are this test's to reap.
  struct Subreaper {
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } subreaper;
  auto hook = program(script("hang.sh", "sleep 600 & echo $! >> '" + file("pids") + "'; wait"));
  for (int i = 1; i <= 6; ++i) hook->run(Event("e" + std::to_string(i)));
  EXPECT_EQ(hook->running(), 4);
  EXPECT_EQ(hook->waiting(), 2u);
  // Each shell has its sleep going before the limit can end it.
  ASSERT_EQ(pids("pids", 4).size(), 4u);
  virtualLoop.runFor(Millis(29999));
  EXPECT_EQ(ended, 0);
  virtualLoop.runFor(Millis(1));
  ASSERT_TRUE(waitForEnds(4));
  EXPECT_EQ(hook->running(), 2);
  EXPECT_EQ(hook->waiting(), 0u);
  ASSERT_EQ(pids("pids", 6).size(), 6u);
  virtualLoop.runFor(Millis(30000));
  ASSERT_TRUE(waitForEnds(6));
  for (pid_t sleep : pids("pids", 6)) EXPECT_TRUE(gone(sleep)) << sleep;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, EventTrouble::TimedOut);
  EXPECT_EQ(reports[0].logMessage, "Event Program Timed Out");
  EXPECT_NE(reports[0].detail.find("hang.sh\" ran longer than 30 s"), std::string::npos)
      << reports[0].detail;
}

TEST_F(EventProgramTest, EventsBeyondThoseThatMayWaitAreDroppedAndThatIsReportedOnce) {
  auto hook = program(script("hang.sh", "echo $$ >> '" + file("pids") + "'; exec sleep 600"));
  for (int i = 0; i < kMostRunning + static_cast<int>(kMostWaiting) + 3; ++i)
    hook->run(Event("e" + std::to_string(i)));
  EXPECT_EQ(hook->running(), kMostRunning);
  EXPECT_EQ(hook->waiting(), kMostWaiting);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, EventTrouble::Dropped);
  EXPECT_EQ(reports[0].logMessage, "Event Program Busy, Events Dropped");
  // Going away ends those still running.
  std::vector<pid_t> running = pids("pids", kMostRunning);
  ASSERT_EQ(running.size(), static_cast<std::size_t>(kMostRunning));
  hook.reset();
  for (pid_t pid : running) EXPECT_TRUE(gone(pid)) << pid;
}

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
