// The real serial line and the modem over a pseudo-terminal that the test plays, in real time.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "comm/DeviceLock.h"
#include "comm/OwnDeviceLock.h"
#include "tests/comm/ModemRig.h"
#include "tests/comm/OtherProcess.h"
#include "tests/comm/PtyRig.h"
#include "tests/comm/TestPty.h"
#include "tests/support/ProcessUsage.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

using Texts = std::vector<std::string>;

// A pty linked as the rig's port, answering "AT" with an echo and "OK" like a modem.
struct PtyLine : ::testing::Test {
  // The far end answers only a chunk that is exactly "AT\r", so dial commands and cancels get no
  // reply unless a test sends one. A test can clear `answerAt` to make the modem silent.
  PtyLine() {
    pty.linkAs(rig.folder.path(), PtyRig::kPort);
    pty.onReceived = [this](std::string_view bytes) {
      if (answerAt && bytes == "AT\r") pty.send("AT\r\r\nOK\r\n");
    };
  }
  // Clearing the received bytes drops the "AT\r" of the arming, so the lengths and texts a test
  // checks afterwards start with its own commands. A failing ASSERT returns from this helper only.
  void arm() {
    rig.modem.ModemArmAnswer(99);
    ASSERT_EQ(rig.modem.State(), ModemState::Armed);
    pty.received.clear();
  }

  // The rig is declared first because the pty and its callbacks use its loop; members are built in
  // this order and destroyed in reverse.
  PtyRig rig;
  TestPty pty{rig.loop};
  bool answerAt = true;
};

TEST_F(PtyLine, OpensAndArmsOnTheModemsOk) {
  auto start = std::chrono::steady_clock::now();
  rig.modem.ModemArmAnswer(99);
  // Arming that ran into CmdTimeout would take over 10 seconds and still end in Armed, so the time
  // has to be checked as well as the state.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(rig.port.Open());
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  EXPECT_EQ(pty.received, "AT\r");
}

TEST_F(PtyLine, InputThatWaitedBeforeTheOpeningIsDiscarded) {
  std::string got;
  pty.send("\r\nOK\r\nRING\r\n");
  // The old bytes must be waiting in the device before the port opens. If they arrived afterwards
  // they would be fresh input, and the test would not show that opening discards what was there.
  ASSERT_TRUE(pty.waitUntilQueued());
  rig.port.setOpen(true);
  rig.line.onReceived = [&](std::string_view bytes) { got += bytes; };
  pty.send("fresh");
  ASSERT_TRUE(rig.waitFor([&] { return got.size() >= 5; }));
  EXPECT_EQ(got, "fresh");
}

TEST_F(PtyLine, ARingReachesTheRingEvent) {
  arm();
  // The word is cut between two sends, so it may arrive in two reads and must be put together
  // before the ring is recognized.
  pty.send("\r\nRI");
  pty.send("NG\r\n");
  ASSERT_TRUE(rig.waitFor([&] { return !rig.events.empty(); }));
  EXPECT_EQ(rig.events, Texts{"ring Armed"});
}

TEST_F(PtyLine, ADialGoesOutAndABusyReplyCancelsIt) {
  arm();
  rig.modem.ModemCancel();
  rig.modem.ModemDial("853-1212,,,999-1405");
  // 24 is the length of the whole command: 4 for "ATDT", 19 for the number and 1 for the carriage
  // return. Waiting for fewer could compare a partial command.
  ASSERT_TRUE(rig.waitFor([&] { return pty.received.size() >= 24; }));
  EXPECT_EQ(pty.received, "ATDT853-1212,,,999-1405\r");
  pty.send("\r\nBUSY\r\n");
  ASSERT_TRUE(rig.waitFor([&] { return !rig.events.empty(); }));
  EXPECT_EQ(rig.events, Texts{"busy Idle"});
  // The second carriage return is the cancel. It goes out before the busy event, which is why the
  // event is waited for first.
  EXPECT_EQ(pty.received, "ATDT853-1212,,,999-1405\r\r");
}

TEST_F(PtyLine, ClosingDuringADialGetsTheCancelOutBeforeThePortCloses) {
  arm();
  rig.modem.ModemCancel();
  rig.modem.ModemDial("5551212");
  rig.port.setOpen(false);
  // The dial command is 12 bytes and the cancel adds one. The wait runs after the port has closed,
  // so the far end must still get bytes written just before closing.
  ASSERT_TRUE(rig.waitFor([&] { return pty.received.size() >= 13; }));
  EXPECT_EQ(pty.received, "ATDT5551212\r\r");
}

// More than the pty takes at once: the rest waits in the line and goes out, in order, as the
// far end reads.
TEST_F(PtyLine, AWriteLargerThanTheDeviceTakesGoesOutWholeAndInOrder) {
  rig.port.setOpen(true);
  std::string large;
  // Counting upwards ("0,1,2,...") makes the text differ along its whole length, so a lost,
  // doubled or swapped piece changes the result.
  for (int i = 0; large.size() < 200000; ++i) large += std::to_string(i) + ",";
  rig.line.write(large);
  rig.line.write("end");
  ASSERT_TRUE(rig.waitFor([&] { return pty.received.size() >= large.size() + 3; }));
  // EXPECT_TRUE on the comparison keeps a failure from printing two strings of 200000 characters.
  EXPECT_TRUE(pty.received == large + "end");
}

TEST_F(PtyLine, ASecondOpeningInThisProgramIsRefused) {
  rig.port.setOpen(true);
  // The second line has its own object but the same folder, so both ports lead to one device. The
  // lock then names this very process, and the opening must still be refused.
  TermiosSerialLine second(rig.loop, rig.folder.path().string());
  ApdComPort secondPort(second);
  secondPort.setComNumber(PtyRig::kPort);
  EXPECT_EQ(OpenFailureOf(secondPort), "ie_Open - device already open");
}

TEST_F(PtyLine, APortHeldByAnotherProgramIsRefusedAndOpensOnceItIsLetGo) {
  QProcess holder;
  holder.start(ZONBEL_PORT_HOLDER, {QString::fromStdString(rig.line.devicePath(PtyRig::kPort))});
  ASSERT_TRUE(holder.waitForStarted(5000));
  ASSERT_TRUE(holder.waitForReadyRead(5000));
  // The holder prints "OPEN" only once it has both the lock and exclusive use. Trying the port
  // before that would race with it.
  ASSERT_EQ(holder.readLine().trimmed().toStdString(), "OPEN");
  EXPECT_EQ(rig.openFailure(), "ie_Open - device already open");
  // Closing its standard input ends the holder's read loop. Waiting for it to finish makes sure
  // the device has been let go before the next try.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(5000));
  EXPECT_EQ(rig.openFailure(), "");
}

// The pty's lock file in the system's lock folder, where QSerialPort and other serial programs
// keep theirs; removed after the test whatever happens.
struct SystemLock {
  // at(0) throws if there is no lock folder, so such a test fails at once instead of working on a
  // wrong path.
  explicit SystemLock(const std::string& device)
      : file(LockFolders().at(0) / LockFileName(device)) {}
  // The error_code form of remove does not throw on a file system error, which a destructor must
  // not let out.
  ~SystemLock() {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  void writeOwner(pid_t pid) const {
    // Ten columns, a line end and the terminating zero take 12 bytes. Process 4321 becomes six
    // spaces, "4321" and a line end.
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));  // as minicom writes it
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the port is tried.
    std::ofstream(file) << text;
  }
  std::string text() const {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool exists() const { return std::filesystem::exists(file); }

  std::filesystem::path file;
};

TEST_F(PtyLine, TheLockFileNamesTheDeviceTheLinkLeadsTo) {
  SystemLock lock(pty.slavePath());
  // This is the name a lock would have if it were made from the link's own path. It must not
  // appear, as programs that open the device directly would look for a different file.
  SystemLock linkLock((rig.folder.path() / "COM5").string());
  EXPECT_EQ(rig.line.devicePath(PtyRig::kPort), pty.slavePath());
  rig.port.setOpen(true);
  EXPECT_TRUE(lock.exists()) << lock.file;
  EXPECT_EQ(LockOwner(lock.text()), ::getpid());
  // Ten columns and a line end, as minicom and lockdev write theirs.
  EXPECT_EQ(lock.text(), LockText(::getpid()));
  EXPECT_EQ(lock.text().size(), 11U);
  EXPECT_FALSE(linkLock.exists());
  rig.port.setOpen(false);
  EXPECT_FALSE(lock.exists());
}

TEST_F(PtyLine, ALockOfAnotherRunningProgramIsRefusedEvenForRoot) {
  // The child is declared before the lock, so it is killed only after the lock file has been
  // removed, and the process named in the file runs throughout the test.
  OtherProcess other;
  SystemLock lock(pty.slavePath());
  lock.writeOwner(other.pid());
  std::string before = lock.text();
  EXPECT_EQ(rig.openFailure(), "ie_Open - device already open");
  EXPECT_FALSE(rig.port.Open());
  // A refused opening must leave the other program's lock as it was, neither rewritten nor
  // deleted.
  EXPECT_EQ(lock.text(), before);
}

TEST_F(PtyLine, AStaleLockOfAnEndedProgramIsTakenOver) {
  SystemLock lock(pty.slavePath());
  // The child has been reaped, not just ended; a zombie would still hold its process id and could
  // pass for a running owner.
  lock.writeOwner(EndedProcessId());
  arm();
  EXPECT_TRUE(rig.port.Open());
  EXPECT_EQ(LockOwner(lock.text()), ::getpid());
  rig.port.setOpen(false);
  EXPECT_FALSE(lock.exists());
}

// Anyone may make a FIFO under the device's lock name: the opening neither blocks on it nor
// takes the device, and opens once the FIFO is gone.
TEST_F(PtyLine, AFifoInPlaceOfTheLockIsALockHeldElsewhere) {
  SystemLock lock(pty.slavePath());
  ASSERT_EQ(::mkfifo(lock.file.c_str(), 0666), 0);
  EXPECT_EQ(rig.openFailure(), "ie_Open - device already open");
  EXPECT_FALSE(rig.port.Open());
  std::filesystem::remove(lock.file);
  EXPECT_EQ(rig.openFailure(), "");
}

// What a crash or a power cut leaves: a lock nobody finished writing. While young it may be
// another program's being written; once old it is taken over, and the line says so.
TEST_F(PtyLine, ALockNobodyFinishedWritingIsTakenOverOnceItIsOld) {
  SystemLock lock(pty.slavePath());
  // Blanks alone name no owner, so only the file's age can decide whether the lock still counts.
  std::ofstream(lock.file) << "   ";
  std::vector<int> tookOver;
  rig.line.onStaleLockTakenOver = [&](int comNumber) { tookOver.push_back(comNumber); };
  EXPECT_EQ(rig.openFailure(), "ie_Open - device already open");
  EXPECT_TRUE(tookOver.empty());
  // Setting the file's time back 11 seconds makes it old without waiting. The first try, on the
  // same content while it was new, was refused without a call to the hook.
  std::filesystem::last_write_time(lock.file, std::filesystem::file_time_type::clock::now() - 11s);
  EXPECT_EQ(rig.openFailure(), "");
  EXPECT_EQ(tookOver, std::vector<int>{PtyRig::kPort});
  EXPECT_EQ(LockOwner(lock.text()), ::getpid());
}

TEST_F(PtyLine, TwoLinksToOneDeviceShareOneLock) {
  rig.port.setOpen(true);
  TempDir otherFolder;
  // COM3 in this folder and COM5 in the rig's folder lead to the same pty. The lock goes by the
  // device reached, so a different number and folder do not get round it.
  pty.linkAs(otherFolder.path(), 3);
  TermiosSerialLine second(rig.loop, otherFolder.path().string());
  ApdComPort secondPort(second);
  secondPort.setComNumber(3);
  EXPECT_EQ(OpenFailureOf(secondPort), "ie_Open - device already open");
}

TEST_F(PtyLine, EachOpeningFollowsTheLinkAsItIsThen) {
  arm();
  rig.port.setOpen(false);
  TestPty replugged(rig.loop);
  replugged.onReceived = [&](std::string_view bytes) {
    if (bytes == "AT\r") replugged.send("AT\r\r\nOK\r\n");
  };
  // The old link has to go first, as the new one takes the same name. The first pty stays open, so
  // bytes sent to the old device would show up in its record.
  std::filesystem::remove(rig.folder.path() / "COM5");
  replugged.linkAs(rig.folder.path(), PtyRig::kPort);
  rig.modem.ModemArmAnswer(99);
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  EXPECT_EQ(replugged.received, "AT\r");
  // arm() cleared this record, so an empty text means that neither the closing nor the second
  // arming wrote to the first device.
  EXPECT_EQ(pty.received, "");
}

TEST_F(PtyLine, ALostDeviceIsNamedAsOpenedWhereverTheLinkPointsNow) {
  arm();
  TestPty other(rig.loop);
  // The link is moved while the port is open and before the far end goes. lastDevice() must keep
  // the path from the opening, while devicePath() follows the link as it stands now.
  std::filesystem::remove(rig.folder.path() / "COM5");
  other.linkAs(rig.folder.path(), PtyRig::kPort);
  pty.closeFarEnd();
  ASSERT_TRUE(rig.waitFor([&] { return !rig.shown.empty(); }));
  EXPECT_EQ(rig.line.lastDevice(), pty.slavePath());
  EXPECT_EQ(rig.line.devicePath(PtyRig::kPort), other.slavePath());
}

TEST_F(PtyLine, AMissingDeviceIsBadId) {
  // The link exists but its target does not, so the failure has to come from following the link
  // and not from looking for the COM7 name alone.
  std::filesystem::create_symlink(rig.folder.path() / "unplugged", rig.folder.path() / "COM7");
  rig.port.setComNumber(7);
  EXPECT_EQ(rig.openFailure(), "ie_BadId - Specified comport doesn't exist");
  EXPECT_FALSE(rig.port.Open());
}

// The cases need only an owner other than root, so a fixed id serves where the system has no
// "nobody" entry.
uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

// What another user could have put in the way of the port is not opened and nothing is sent
// to it: the port's failure, and the reason on standard error.
struct LinkedPty {
  LinkedPty() { pty.linkAs(rig.folder.path(), PtyRig::kPort); }
  PtyRig rig;
  TestPty pty{rig.loop};
};

// Each case gets its own pty, folder and link, because arranging one changes owners or modes that
// would spoil the next. It then checks four things: the port's failure, the start of the reason,
// that the port stayed closed, and that the far end received nothing.
TEST(PtyLineTrust, WhatAnotherUserControlsIsNotOpened) {
  struct Case {
    const char* what;
    bool needsRoot;
    std::function<void(LinkedPty&)> arrange;
    const char* failure;
    const char* reason;
  } cases[] = {
      {"a pseudo-terminal of another user, as root", true,
       [](LinkedPty& t) { ASSERT_EQ(::chown(t.pty.slavePath().c_str(), NobodyUid(), 0), 0); },
       "ie_Open - device already open", "COM5 not opened: "},
      {"a COMn link of another user", true,
       [](LinkedPty& t) {
         // lchown changes the owner of the link itself; chown would follow it and change the pty
         // instead, which is the case before this one.
         ASSERT_EQ(::lchown((t.rig.folder.path() / "COM5").c_str(), NobodyUid(), 0), 0);
       },
       "ie_BadId - Specified comport doesn't exist", "COM5 refused: "},
      {"a COMn link through a link of another user", true,
       [](LinkedPty& t) {
         // The COM5 link stays our own and the pty keeps its owner. Only the link in the middle
         // belongs to someone else, so a check of just the first link or the final device would
         // let it through.
         const std::filesystem::path theirs = t.rig.folder.path() / "theirs";
         std::filesystem::create_directory(theirs);
         std::filesystem::create_symlink(t.pty.slavePath(), theirs / "modem");
         ASSERT_EQ(::lchown((theirs / "modem").c_str(), NobodyUid(), 0), 0);
         std::filesystem::remove(t.rig.folder.path() / "COM5");
         std::filesystem::create_symlink(theirs / "modem", t.rig.folder.path() / "COM5");
       },
       "ie_BadId - Specified comport doesn't exist", "COM5 refused: "},
      {"a COMn link in a folder its group may write", false,
       [](LinkedPty& t) { ::chmod(t.rig.folder.path().c_str(), 0770); },
       "ie_BadId - Specified comport doesn't exist", "COM5 refused: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Giving a file to another user needs root, so those cases are passed over otherwise. The case
    // of the group-writable folder runs for everyone.
    if (c.needsRoot && ::geteuid() != 0) continue;
    LinkedPty fresh;
    c.arrange(fresh);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(fresh.rig.openFailure(), c.failure);
    std::string told = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so 0 means that the text
    // begins with the reason; whatever follows is left open.
    EXPECT_EQ(told.rfind(c.reason, 0), 0u) << told;
    EXPECT_FALSE(fresh.rig.port.Open());
    EXPECT_EQ(fresh.pty.received, "");
  }
}

// Where the program routes the line's refusals, the reason goes there and not to standard
// error.
TEST(PtyLineTrust, ARefusalGoesToTheHookWhereOneIsSet) {
  LinkedPty fresh;
  ::chmod(fresh.rig.folder.path().c_str(), 0770);
  std::vector<std::string> refusals;
  fresh.rig.line.onRefused = [&](const std::string& reason) { refusals.push_back(reason); };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fresh.rig.openFailure(), "ie_BadId - Specified comport doesn't exist");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // ASSERT stops the test here if the list is empty, before refusals[0] is read.
  ASSERT_EQ(refusals.size(), 1U);
  EXPECT_EQ(refusals[0].rfind("COM5 refused: ", 0), 0U) << refusals[0];
}

TEST_F(PtyLine, AVanishedFarEndIsShownOnceAndLeavesTheProcessIdle) {
  arm();
  pty.closeFarEnd();
  ASSERT_TRUE(rig.waitFor([&] { return !rig.shown.empty(); }));
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
  EXPECT_FALSE(rig.port.Open());
  // No one closed the port, so the loss itself must have removed the lock file. A lock left behind
  // would name this running process and keep other programs off the device.
  EXPECT_FALSE(std::filesystem::exists(LockFolders().at(0) / LockFileName(pty.slavePath())));
  ProcessUsage before = UsageNow();
  RunFor(rig.loop, 2s);
  ProcessUsage after = UsageNow();
  // The 2 seconds also give a second report time to come, which the comparison of `shown` below
  // would catch.
  EXPECT_LT(after.cpu - before.cpu, std::chrono::milliseconds(200));
  EXPECT_EQ(rig.shown, Texts{"Lost the modem on COM5: the line was hung up or unplugged"});
}

}  // namespace
}  // namespace zonbel::test
