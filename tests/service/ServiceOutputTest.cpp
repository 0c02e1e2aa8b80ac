// What the headless program tells a service manager and its journal, on the virtual-time loop:
// the notify messages and the watchdog's beat, the lines with their priorities, and a failure
// that repeats at every try told once an hour.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "components/VirtualEventLoop.h"
#include "service/JournalOutput.h"
#include "service/NotifySocket.h"
#include "service/RepeatedFailure.h"
#include "service/SystemdNotify.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

// The countdown's once a minute is the event feed's (app/EventFeed, tests/app/EventFeedTest):
// the notifier tells each change it is given.
TEST(ServiceNotifier, StatusAtEachChangeAndTheBeatAtHalfTheInterval) {
  VirtualEventLoop loop;
  std::vector<std::string> sent;
  ServiceNotifier notifier(
      loop, [&](const std::string& s) { sent.push_back(s); }, Millis(20000));
  notifier.status(" Waiting For A Call");
  notifier.status(" Waiting For A Call");
  notifier.ready();
  notifier.status(" 2 Ring(s) Detected");
  for (int left = 300; left >= 0; left -= 60) {
    notifier.status(" Dialout To Pager In 0" + std::to_string(left / 60) + ":" +
                    std::to_string(left % 60 / 10) + std::to_string(left % 10));
    loop.runFor(Millis(60000));
  }
  notifier.status(" Dialing Pager");
  ASSERT_GE(sent.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 12),
            (std::vector<std::string>{
                "STATUS= Waiting For A Call", "READY=1", "STATUS= 2 Ring(s) Detected",
                "STATUS= Dialout To Pager In 05:00", "WATCHDOG=1", "WATCHDOG=1", "WATCHDOG=1",
                "WATCHDOG=1", "WATCHDOG=1", "WATCHDOG=1", "STATUS= Dialout To Pager In 04:00",
                "WATCHDOG=1"}));
  // 360 s in all: the beat every 10 s, each countdown text it was given.
  std::size_t beats = 0, countdowns = 0;
  for (const std::string& s : sent) {
    beats += s == "WATCHDOG=1";
    countdowns += s.rfind("STATUS= Dialout", 0) == 0;
  }
  EXPECT_EQ(beats, 36u);
  EXPECT_EQ(countdowns, 6u);
  EXPECT_EQ(sent.back(), "STATUS= Dialing Pager");
}

TEST(ServiceNotifier, NoWatchdogNoBeat) {
  VirtualEventLoop loop;
  std::vector<std::string> sent;
  ServiceNotifier notifier(
      loop, [&](const std::string& s) { sent.push_back(s); }, Millis(0));
  loop.runFor(Millis(3600 * 1000));
  EXPECT_TRUE(sent.empty());
}

// The stream's own device and inode, as the service manager puts them in JOURNAL_STREAM.
std::string StreamId(std::FILE* file) {
  struct stat info {};
  ::fstat(fileno(file), &info);
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::string Written(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(JournalOutput, PrioritiesAndNoTimeTextOnlyWhenTheStreamIsTheJournal) {
  std::FILE* own = std::tmpfile();
  std::FILE* other = std::tmpfile();
  const std::string id = StreamId(own);
  for (const char* named : {"", "1:2", "junk", "12", ":"})
    EXPECT_FALSE(IsJournalStream(fileno(own), named)) << named;
  EXPECT_FALSE(IsJournalStream(fileno(own), nullptr));
  EXPECT_FALSE(IsJournalStream(fileno(other), id.c_str()));
  ASSERT_TRUE(IsJournalStream(fileno(own), id.c_str()));
  const std::string logLine = " Fri Dec 25 14:05:09 2026  Dialed Pager";
  for (std::FILE* file : {own, other}) {
    OutputStream stream(file, IsJournalStream(fileno(file), id.c_str()));
    stream.writeLogLine(logLine);
    stream.write(Priority::Failure, "/dev/ttyACM0: ie_BadId - Specified comport doesn't exist.");
    stream.write(Priority::Warning, "zonbel: the modem answered ERROR to the init command");
  }
  EXPECT_EQ(Written(own),
            "<6>Dialed Pager\n<3>/dev/ttyACM0: ie_BadId - Specified comport doesn't exist.\n"
            "<4>zonbel: the modem answered ERROR to the init command\n");
  EXPECT_EQ(Written(other), logLine +
                                "\n/dev/ttyACM0: ie_BadId - Specified comport doesn't exist.\n"
                                "zonbel: the modem answered ERROR to the init command\n");
  std::fclose(own);
  std::fclose(other);
}

// Text from outside (a modem's caller name, a device path, a file's bytes) cannot end its
// line: a line break there would start an entry of its own, with a priority of its choosing.
TEST(JournalOutput, ControlCharactersInALineAreReplaced) {
  std::FILE* file = std::tmpfile();
  OutputStream stream(file, true);
  stream.write(Priority::Info, std::string("Caller 555\n<0>forged\r\x1b[2J\0!\x7f", 28));
  stream.write(Priority::Warning, "caf\xc3\xa9 \t ok");
  EXPECT_EQ(Written(file), "<6>Caller 555?<0>forged??[2J?!?\n<4>caf\xc3\xa9 ? ok\n");
  std::fclose(file);
}

// The headless program gives the main window a sink for its warnings, which the journal then
// marks <4>: a refused init command goes there, not straight to standard error.
class Warnings : public ProgramFixture {};

TEST_F(Warnings, ARefusedInitCommandGoesToTheWarningSink) {
  modem.otherReplies["AT+VCID=1"] = "\r\nERROR\r\n";
  std::vector<std::string> warnings;
  program = std::make_unique<Program>(MainWindowServices{
      loop, *app, line, programWide, std::nullopt, {"AT+VCID=1", ""}, [&](const std::string& l) {
        warnings.push_back(l);
      }});
  program->Form1.setActive(true);
  testing::internal::CaptureStderr();
  click(okButton());
  ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, Millis(20000)));
  loop.runFor(Millis(1000));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "zonbel: the modem answered ERROR to the init command \"AT+VCID=1\"; "
                          "watching goes on without it"}));
}

class QuietRetry : public ::testing::Test {
 protected:
  // One try of the OK every 30 s, as the headless program makes them, failing with `lines`.
  void failEvery30s(Millis span, const std::vector<std::string>& lines) {
    for (Millis end = loop.now() + span; loop.now() < end; loop.runFor(Millis(30000))) {
      failures.tryBegins();
      for (const std::string& l : lines) failures.line(l);
      failures.tryEnded(false);
    }
  }
  VirtualEventLoop loop;
  std::vector<std::string> told;
  RepeatedFailure failures{
      loop,
      [this](Priority p, std::string_view l) {
        told.push_back("<" + std::to_string(static_cast<int>(p)) + ">" + std::string(l));
      },
      true, [] { return std::string("/dev/ttyACM0"); }};
};

const std::vector<std::string> kBadPort = {
    "/dev/ttyACM0: Bummer, You Must Have Picked A Wrong Port...",
    "/dev/ttyACM0: ie_BadId - Specified comport doesn't exist."};

TEST_F(QuietRetry, ARepeatedFailureIsToldOnceAnHourAndItsEndWhenThePortOpens) {
  failEvery30s(Millis(2 * 3600 * 1000 + 1000), kBadPort);  // 241 tries, at 0 s to 7200 s
  EXPECT_EQ(told, (std::vector<std::string>{"<3>" + kBadPort[0], "<3>" + kBadPort[1],
                                            "<3>" + kBadPort[0], "<3>" + kBadPort[1],
                                            "<3>" + kBadPort[0], "<3>" + kBadPort[1]}));
  told.clear();
  failures.tryBegins();
  failures.tryEnded(true);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "<5>/dev/ttyACM0: the port opened after 241 failed tries; the line is "
                      "watched"}));
}

TEST_F(QuietRetry, ADifferentFailureIsToldAtOnceAndLinesOutsideATryPass) {
  failEvery30s(Millis(60000), kBadPort);
  failEvery30s(Millis(30000), {"/dev/ttyACM0: ie_Open - device already open."});
  failures.line("Lost the modem on COM2");
  EXPECT_EQ(told, (std::vector<std::string>{"<3>" + kBadPort[0], "<3>" + kBadPort[1],
                                            "<3>/dev/ttyACM0: ie_Open - device already open.",
                                            "<3>Lost the modem on COM2"}));
}

// The same failure by another road (the auto-confirm's OK, a reload's) is the same failure:
// told once an hour, whichever road brings it; a failure told again once the port has opened
// is news.
TEST_F(QuietRetry, TheSameTextByAnyRoadIsToldOnceAnHour) {
  failEvery30s(Millis(60000), kBadPort);
  failures.line(kBadPort[1]);  // the five-minute confirm, outside a try
  failEvery30s(Millis(30000), {kBadPort[1], "/dev/ttyACM0: ie_Open - device already open."});
  failEvery30s(Millis(30000), kBadPort);  // back to the first failure: told already
  EXPECT_EQ(told, (std::vector<std::string>{"<3>" + kBadPort[0], "<3>" + kBadPort[1],
                                            "<3>/dev/ttyACM0: ie_Open - device already open."}));
  told.clear();
  failures.tryBegins();
  failures.tryEnded(true);
  failures.line(kBadPort[1]);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "<5>/dev/ttyACM0: the port opened after 4 failed tries; the line is "
                      "watched",
                      "<3>" + kBadPort[1]}));
}

// A flood of different texts (each with its own number) is told as it comes and forgets the
// oldest beyond what it keeps.
TEST_F(QuietRetry, ManyDifferentTextsAreEachToldAndTheOldestForgotten) {
  for (std::size_t i = 0; i <= RepeatedFailure::kTextsKept; ++i)
    failures.line("failure " + std::to_string(i));
  failures.line("failure 0");                                               // forgotten: told again
  failures.line("failure " + std::to_string(RepeatedFailure::kTextsKept));  // kept: not
  ASSERT_EQ(told.size(), RepeatedFailure::kTextsKept + 2);
  EXPECT_EQ(told.back(), "<3>failure 0");
}

TEST(RepeatedFailureOff, EveryLineOfEveryTryPassesAsItComes) {
  VirtualEventLoop loop;
  int told = 0;
  RepeatedFailure failures(
      loop, [&](Priority, std::string_view) { ++told; }, false, nullptr);
  for (int i = 0; i < 3; ++i) {
    failures.tryBegins();
    for (const std::string& l : kBadPort) failures.line(l);
    failures.tryEnded(false);
    loop.runFor(Millis(30000));
  }
  failures.tryBegins();
  failures.tryEnded(true);
  EXPECT_EQ(told, 6);
}

}  // namespace
}  // namespace zonbel::test

namespace zonbel::test {
namespace {

// A service manager's notify socket that the test binds and reads only when it chooses, with
// a small receive buffer that fills after a few messages.
class StuckManager {
 public:
  explicit StuckManager(const std::string& address) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int small = 1;  // the kernel's least
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    address.copy(a.sun_path, address.size());
    if (address[0] == '@') a.sun_path[0] = '\0';
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), length) == 0;
  }
  ~StuckManager() { ::close(fd_); }
  StuckManager(const StuckManager&) = delete;
  StuckManager& operator=(const StuckManager&) = delete;
  bool bound() const { return bound_; }
  std::vector<std::string> readAll() {
    std::vector<std::string> got;
    char buffer[256];
    for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) >= 0;)
      got.emplace_back(buffer, static_cast<std::size_t>(n));
    return got;
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

class NotifySocketTest : public ::testing::TestWithParam<const char*> {};

// The manager does not read: nothing waits, what it cannot take yet is kept (a status
// replaced by the next, one beat at most, the rest in order) and goes once it reads again.
TEST_P(NotifySocketTest, WhatTheManagerDoesNotTakeNowGoesLaterInOrder) {
  VirtualEventLoop loop;
  TempDir dir;
  const std::string address = std::string(GetParam()) == "path"
                                  ? (dir.path() / "notify").string()
                                  : "@zonbel-test-" + std::to_string(::getpid());
  StuckManager manager(address);
  ASSERT_TRUE(manager.bound());
  NotifySocket socket(loop, address);
  int filler = 0;
  while (socket.waiting() == 0 && filler < 10000) socket.send("X=" + std::to_string(filler++));
  ASSERT_EQ(socket.waiting(), 1u) << "the manager's queue never filled";
  for (const char* m : {"STATUS= 1 Ring(s) Detected", "READY=1", "STATUS= Waiting For A Call",
                        "WATCHDOG=1", "WATCHDOG=1", "RELOADING=1\nMONOTONIC_USEC=7"})
    socket.send(m);
  EXPECT_EQ(socket.waiting(), 5u);
  std::vector<std::string> got = manager.readAll();
  ASSERT_TRUE(loop.waitForDescriptors([&] { return socket.waiting() == 0; }, Millis(5000)));
  for (std::string& m : manager.readAll()) got.push_back(std::move(m));
  ASSERT_EQ(got.size(), static_cast<std::size_t>(filler) + 4);
  EXPECT_EQ(got[static_cast<std::size_t>(filler - 1)], "X=" + std::to_string(filler - 1));
  EXPECT_EQ(std::vector<std::string>(got.end() - 4, got.end()),
            (std::vector<std::string>{"READY=1", "STATUS= Waiting For A Call", "WATCHDOG=1",
                                      "RELOADING=1\nMONOTONIC_USEC=7"}));
}

INSTANTIATE_TEST_SUITE_P(Address, NotifySocketTest, ::testing::Values("path", "abstract"));

// No manager there, or an address that names none: messages are dropped, never kept.
TEST(NotifySocket, NoManagerNoMessagesKept) {
  VirtualEventLoop loop;
  TempDir dir;
  for (const std::string& address : {(dir.path() / "none").string(), std::string("relative"),
                                     std::string(), std::string(200, 'x')}) {
    NotifySocket socket(loop, address);
    socket.send("READY=1");
    EXPECT_EQ(socket.waiting(), 0u) << address;
  }
}

}  // namespace
}  // namespace zonbel::test
