// Lock files of serial devices: their names, their owners, and which of them hold a device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "comm/DeviceLock.h"
#include "comm/OwnDeviceLock.h"
#include "tests/comm/OtherProcess.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

namespace fs = std::filesystem;

TEST(DeviceLock, NamesTheDeviceAsOtherSerialProgramsDo) {
  const std::pair<const char*, const char*> cases[] = {
      {"/dev/ttyACM0", "LCK..ttyACM0"},
      {"/dev/ttyS0", "LCK..ttyS0"},
      {"/dev/pts/3", "LCK..pts_3"},
      {"/tmp/zonbel/COM2", "LCK.._tmp_zonbel_COM2"},
  };
  for (const auto& [device, name] : cases) EXPECT_EQ(LockFileName(device), name) << device;
}

TEST(DeviceLock, ReadsTheOwnerInEveryFormatSerialProgramsWrite) {
  const std::pair<std::string, std::optional<long>> cases[] = {
      {"      1234\n", 1234},                             // ten columns, minicom and lockdev
      {"1234\n", 1234},                                   // plain line
      {"4321\nzonbel\nhost\nboot-id\n", 4321},            // QSerialPort's own
      {std::string("\x39\x30\x00\x00", 4), 12345},        // a 4-byte binary number
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"     0\n", std::nullopt},
      {"-12\n", std::nullopt},
      {"12ab\n", std::nullopt},
      {"99999999999999999999\n", std::nullopt},           // far beyond any process id
  };
  for (const auto& [text, owner] : cases) EXPECT_EQ(LockOwner(text), owner) << text;
}

// A lock folder of the test's own, with the lock of one device in it.
struct LockFolder : ::testing::Test {
  void writeLock(const std::string& text) {
    std::ofstream(lockFile(), std::ios::binary) << text;
  }
  fs::path lockFile() const { return folder.path() / "LCK..ttyACM0"; }
  bool held() { return heldAt(std::time(nullptr)); }
  // Looked at `now`, with every lock taken over noted.
  bool heldAt(std::time_t now) {
    const LockLook look{now, [this](const fs::path& lock) { takenOver.push_back(lock); }};
    return DeviceHeldElsewhere("/dev/ttyACM0", look, {folder.path()});
  }
  std::time_t lockWritten() const {
    struct stat info {};
    ::stat(lockFile().c_str(), &info);
    return info.st_mtime;
  }

  std::vector<fs::path> takenOver;

  test::TempDir folder;
};

TEST_F(LockFolder, NoLockLeavesTheDeviceFree) { EXPECT_FALSE(held()); }

TEST_F(LockFolder, ARunningOwnerHoldsTheDeviceAndKeepsItsLock) {
  test::OtherProcess other;
  for (const std::string& text : {std::to_string(other.pid()) + "\n",
                                  "      " + std::to_string(other.pid()) + "\n",
                                  std::to_string(::getpid()) + "\n"}) {
    writeLock(text);
    EXPECT_TRUE(held()) << text;
    EXPECT_TRUE(fs::exists(lockFile()));
  }
}

TEST_F(LockFolder, AnEndedOwnersLockIsRemoved) {
  writeLock("      " + std::to_string(test::EndedProcessId()) + "\n");
  EXPECT_FALSE(held());
  EXPECT_FALSE(fs::exists(lockFile()));
  EXPECT_EQ(takenOver, std::vector<fs::path>{lockFile()});
}

TEST_F(LockFolder, ALockWithNoOwnerInItHoldsTheDevice) {
  writeLock("");
  EXPECT_TRUE(held());
  EXPECT_TRUE(fs::exists(lockFile()));
}

// A lock that names no owner (what a crash or a power cut leaves, or one another program is
// writing right now) holds while it is young by the clock, and is taken over once it is old.
TEST_F(LockFolder, ALockWithNoOwnerIsTakenOverOnceItIsOld) {
  struct Case {
    const char* text;
    long age;  // seconds between its writing and the look, by the wall clock
    bool held;
  } cases[] = {
      {"", 0, true},           {"", 9, true},     {"", 10, false},
      {"", 3600, false},       {"    ", 5, true}, {"\x01\x02garbage", 11, false},
      {"      \n", 30, false}, {"", -9, true},  // a clock set back a little
      {"", -3600, false},                       // one set back far
  };
  for (const auto& c : cases) {
    writeLock(c.text);
    takenOver.clear();
    EXPECT_EQ(heldAt(lockWritten() + c.age), c.held) << '"' << c.text << "\" " << c.age << " s";
    EXPECT_EQ(fs::exists(lockFile()), c.held) << '"' << c.text << "\" " << c.age << " s";
    EXPECT_EQ(takenOver, c.held ? std::vector<fs::path>{} : std::vector<fs::path>{lockFile()});
  }
}

TEST_F(LockFolder, AQtLockWhoseNumberNowBelongsToAnotherProgramIsStale) {
  writeLock(std::to_string(::getpid()) + "\nsome_other_program\nhost\n");
  EXPECT_FALSE(held());
  writeLock(std::to_string(::getpid()) + "\n" + fs::read_symlink("/proc/self/exe").string() +
            "\nhost\n");
  EXPECT_TRUE(held());
}

// Anyone may put anything in the lock folder under a device's lock name. What is no regular
// file is looked at without blocking, without following a link, and counts as held; what it
// may lead to stays as it is.
TEST_F(LockFolder, WhatIsNoRegularFileHoldsTheDevice) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& lock, const fs::path& elsewhere)> make;
  } cases[] = {
      {"a FIFO", [](const fs::path& lock, const fs::path&) { ::mkfifo(lock.c_str(), 0644); }},
      {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); }},
      {"a link to a stale lock",
       [](const fs::path& lock, const fs::path& elsewhere) {
         std::ofstream(elsewhere) << test::EndedProcessId() << "\n";
         fs::create_symlink(elsewhere, lock);
       }},
      {"a link to nothing", [](const fs::path& lock,
                               const fs::path& elsewhere) { fs::create_symlink(elsewhere, lock); }},
  };
  for (const auto& c : cases) {
    test::TempDir other;
    const fs::path elsewhere = other.path() / "target";
    c.make(lockFile(), elsewhere);
    EXPECT_TRUE(held()) << c.what;
    EXPECT_TRUE(fs::exists(fs::symlink_status(lockFile()))) << c.what;
    EXPECT_EQ(fs::exists(elsewhere), std::string(c.what) == "a link to a stale lock") << c.what;
    fs::remove(lockFile());
  }
}

// A lock this user may not read holds the device, even one whose owner has ended: its text
// cannot be known. Looked at by a user for whom its mode means something (root reads all).
TEST_F(LockFolder, ALockThatCannotBeReadHoldsTheDevice) {
  writeLock(std::to_string(test::EndedProcessId()) + "\n");
  ::chmod(lockFile().c_str(), 0);
  ::chmod(folder.path().c_str(), 0755);
  pid_t child = ::fork();
  if (child == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 &&
        (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
      ::_exit(3);
    ::_exit(held() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(fs::exists(lockFile()));
}

TEST_F(LockFolder, EveryFolderIsLookedIn) {
  test::TempDir second;
  test::OtherProcess other;
  std::ofstream(second.path() / "LCK..ttyACM0") << other.pid() << "\n";
  EXPECT_TRUE(
      DeviceHeldElsewhere("/dev/ttyACM0", {std::time(nullptr)}, {folder.path(), second.path()}));
}

// The line's own lock: written whole in ten columns, taken only where nothing stands under
// its name, and removed when let go only while it is still the file that was made.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST_F(LockFolder, TheOwnLockIsTenColumnsAndGoesWhenLetGo) {
  {
    OwnDeviceLock lock;
    ASSERT_EQ(lock.take("/dev/ttyACM0", folder.path()), OwnDeviceLock::Outcome::Taken);
    EXPECT_EQ(lock.file(), lockFile());
    std::ifstream in(lockFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, LockText(::getpid()));
    EXPECT_EQ(LockText(1234), "      1234\n");
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"LCK..ttyACM0"})
        << "no file left over";
    EXPECT_TRUE(held()) << "this process runs";
    struct stat info {};
    ASSERT_EQ(::stat(lockFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644U);
  }
  EXPECT_FALSE(fs::exists(lockFile()));
}

TEST_F(LockFolder, TheOwnLockIsNotTakenOverWhatStandsUnderItsName) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> place;
  } cases[] = {
      {"another program's lock", [](const fs::path& at) { std::ofstream(at) << "      4321\n"; }},
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"a link", [](const fs::path& at) { fs::create_symlink("/etc/passwd", at); }},
      {"a dangling link", [](const fs::path& at) { fs::create_symlink("/nowhere/at/all", at); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.place(lockFile());
    // A FIFO's reader sees whatever would be written into it.
    const int reader = fs::is_fifo(fs::symlink_status(lockFile()))
                           ? ::open(lockFile().c_str(), O_RDONLY | O_NONBLOCK)
                           : -1;
    {
      OwnDeviceLock lock;
      EXPECT_EQ(lock.take("/dev/ttyACM0", folder.path()), OwnDeviceLock::Outcome::Held);
      EXPECT_FALSE(lock.held());
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(lockFile()))) << "what stood there stays";
    if (reader >= 0) {
      char byte;
      EXPECT_LE(::read(reader, &byte, 1), 0);
      ::close(reader);
    }
    EXPECT_EQ(Names(folder.path()).size(), 1U) << "no file left over";
    fs::remove(lockFile());
  }
}

TEST_F(LockFolder, AFolderWithoutRoomLeavesTheDeviceUnlocked) {
  OwnDeviceLock lock;
  EXPECT_EQ(lock.take("/dev/ttyACM0", folder.path() / "missing"), OwnDeviceLock::Outcome::Unlocked);
  EXPECT_FALSE(lock.held());
}

// Another program that took the lock over meanwhile (it found this one stale) keeps its own.
TEST_F(LockFolder, LettingGoLeavesALockThatIsNoLongerTheOneMade) {
  OwnDeviceLock lock;
  ASSERT_EQ(lock.take("/dev/ttyACM0", folder.path()), OwnDeviceLock::Outcome::Taken);
  fs::remove(lockFile());
  writeLock("      4321\n");
  lock.release();
  EXPECT_TRUE(fs::exists(lockFile()));
}

}  // namespace
}  // namespace zonbel
