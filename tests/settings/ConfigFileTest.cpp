// Reading and writing ZONBEL.CFG on disk: the old file survives every failure.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <thread>

#include "components/Errors.h"
#include "settings/ConfigCodec.h"
#include "settings/ConfigFile.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

namespace fs = std::filesystem;

// Saves, loads and updates ZONBEL.CFG in a temporary folder and compares both the record and the
// bytes on disk. SetUp makes the folder and derives exe from it, and the functions under test find
// the file through exe, while read, write and filesInDir go to the disk directly. Saves that need
// another user run in a child process through saveInChild. The table tests end and remake the
// folder themselves between cases, so paths must be taken from the fixture afresh each time.
struct ConfigFileFixture : ::testing::Test {
  // Optional so that the folder can be ended and replaced while the fixture object lives on.
  std::optional<test::TempDir> tempDir;
  fs::path dir;
  ExePathParts exe;
  // A fresh folder each time: a table of cases runs TearDown and SetUp between its cases.
  void SetUp() override {
    dir = tempDir.emplace("zonbel-cfg").path();
    exe = SplitExePath((dir / "zonbel").string());
  }
  // The mode goes back first, because an ordinary user cannot remove entries from a folder without
  // write access.
  void TearDown() override {
    ::chmod(dir.c_str(), 0755);  // a test may have made it read-only
    tempDir.reset();
  }
  fs::path config() const { return dir / "ZONBEL.CFG"; }
  // A file that cannot be opened reads as an empty string.
  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Goes round SaveConfig, so a test can put bytes of any length there. The stream closes at the
  // end of the statement.
  void write(const std::string& bytes) const {
    std::ofstream(config(), std::ios::binary) << bytes;
  }
  // The files of the folder besides the writers' lock file, which the first save leaves.
  std::size_t filesInDir() const {
    // Counts the entries of this folder only; a subfolder counts as one, whatever it holds.
    return static_cast<std::size_t>(
        std::count_if(fs::directory_iterator(dir), {}, [](const fs::directory_entry& entry) {
          return entry.path().filename() != ".ZONBEL.CFG.lock";
        }));
  }
  // Differs from the defaults in a text and an integer, so a save that did not happen shows in a
  // comparison.
  SettingsRecord changed() const {
    SettingsRecord record = DefaultSettings();
    SetText(record.CfgNumber, "555-0100");
    record.CfgRings = 4;
    return record;
  }
};

TEST_F(ConfigFileFixture, SavedFileIs112BytesAndReadsBackTheSame) {
  SettingsRecord record = changed();
  // A reserved byte must come back as well, not only the named settings.
  record.CfgReserved2[3] = 0x5a;
  SaveConfig(exe, record);
  EXPECT_EQ(fs::file_size(config()), 112u);
  SettingsRecord back = DefaultSettings();
  LoadConfig(exe, back);
  EXPECT_EQ(back, record);
  EXPECT_EQ(filesInDir(), 1u);
}

// A change reads what the file holds and writes only when it says so; one that writes nothing
// makes no settings folder either.
TEST_F(ConfigFileFixture, AnUpdateChangesWhatTheFileHoldsOrNothing) {
  SaveConfig(exe, changed());
  UpdateConfig(exe, [](SettingsRecord& record) {
    record.CfgMinutes = 9;
    return true;
  });
  SettingsRecord back = DefaultSettings();
  LoadConfig(exe, back);
  SettingsRecord expected = changed();
  expected.CfgMinutes = 9;
  EXPECT_EQ(back, expected);
  // The callback changes its record but returns false, so the 1 must not reach the file and the
  // minutes stay 9.
  UpdateConfig(exe, [](SettingsRecord& record) {
    record.CfgMinutes = 1;
    return false;
  });
  LoadConfig(exe, back);
  EXPECT_EQ(back, expected);
  const ExePathParts missing = SplitExePath((dir / "new" / "zonbel").string());
  UpdateConfig(missing, [](SettingsRecord&) { return false; });
  EXPECT_FALSE(fs::exists(dir / "new"));
}

TEST_F(ConfigFileFixture, MissingFileKeepsTheDefaults) {
  // LoadConfig reports no missing file, so the caller has to fill the record with defaults
  // beforehand.
  SettingsRecord record = DefaultSettings();
  LoadConfig(exe, record);
  EXPECT_EQ(record, DefaultSettings());
}

TEST_F(ConfigFileFixture, LongFileLoadsItsFirst112BytesAndTheNextSaveWrites112) {
  // The encoded array is a temporary that lives to the end of this statement, long enough for the
  // string to copy its 112 bytes.
  std::string bytes(reinterpret_cast<const char*>(EncodeSettings(changed()).data()), 112);
  write(bytes + std::string(88, 'x'));
  SettingsRecord record = DefaultSettings();
  LoadConfig(exe, record);
  EXPECT_EQ(record, changed());
  SaveConfig(exe, record);
  // The 88 extra bytes are gone: the save leaves a file of exactly 112 bytes instead of
  // overwriting just the start.
  EXPECT_EQ(read(config()), bytes);
}

TEST_F(ConfigFileFixture, AWriteThatFailsPartWayLeavesTheOldFileByteForByte) {
  SaveConfig(exe, DefaultSettings());
  std::string before = read(config());
  int calls = 0;
  // Stands in for the write call. The first call takes 50 of the 112 bytes, a short write that is
  // no error; the save must go on with the other 62, and that second call fails as a full disk
  // does.
  auto diskFills = [&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls == 1) return ::write(fd, data, size < 50 ? size : 50);
    errno = ENOSPC;
    return -1;
  };
  try {
    SaveConfig(exe, changed(), diskFills);
    FAIL() << "a failed write reported success";
  } catch (const ProgramError& e) {
    // The message must carry the system's own reason, so errno has to survive until the error is
    // made.
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos);
  }
  EXPECT_EQ(read(config()), before);
  EXPECT_EQ(filesInDir(), 1u);  // no temporary file left behind
}

TEST_F(ConfigFileFixture, ADifferentCurrentDirectoryChangesNothing) {
  fs::path elsewhere = dir / "elsewhere";
  fs::create_directory(elsewhere);
  fs::path was = fs::current_path();
  fs::current_path(elsewhere);
  SaveConfig(exe, changed());
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  fs::current_path(was);
  EXPECT_TRUE(fs::exists(config()));
  EXPECT_FALSE(fs::exists(elsewhere / "ZONBEL.CFG"));
}

// Root passes every permission check, so "cannot be written" is tried as an ordinary user.
// The save runs in a child: 0 saved, 1 refused with "Cannot create file" and the full path,
// 4 refused by the trust rule, 2 any other failure.
enum class As { Self, Nobody };
// Plain integers, since they travel as exit codes. The child also uses 3 when it cannot change its
// user, which no case expects.
enum Outcome { kSaved = 0, kCannotCreate = 1, kRefused = 4 };

// A child is needed because a process that gives up root for nobody cannot take it back. It leaves
// through _exit on these paths, so the rest of the tests and the fixture's TearDown do not run a
// second time in it.
int saveInChild(const ExePathParts& exe, const SettingsRecord& record, As as) {
  pid_t child = ::fork();
  if (child == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    // The group changes before the user, because after setuid the process no longer has the right
    // to change its group. When the tests do not run as root, the save simply runs as the current
    // user.
    if (as == As::Nobody && ::geteuid() == 0 && nobody &&
        (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
      ::_exit(3);
    try {
      SaveConfig(exe, record);
      ::_exit(kSaved);
    } catch (const ProgramError& e) {
      std::string what = e.what();
      // rfind from position 0 can match only at the start, so this asks whether the message begins
      // with these words.
      if (what.rfind("ZONBEL.CFG refused", 0) == 0) ::_exit(kRefused);
      ::_exit(what == "Cannot create file " + ConfigFilePath(exe) ? kCannotCreate : 2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal gives -1, which equals no expected outcome.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string bytesOf(const SettingsRecord& record) {
  ConfigBytes bytes = EncodeSettings(record);
  // The length is passed because the bytes contain zeros, at which a plain C string would end.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Follows symlinks, so it tells of the file a link leads to. If the call fails, the fields stay
// zero.
struct stat statusOf(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status;
}

uid_t nobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

// Each situation of ZONBEL.CFG and its folder: whether the save may go ahead, and that the
// file stays the same file (links, owner, mode) and keeps its old bytes when refused.
TEST_F(ConfigFileFixture, EachKindOfFileIsSavedAsItselfOrRefusedUntouched) {
  using Step = std::function<void(ConfigFileFixture&)>;
  // One situation: arrange builds it, the save runs as the given user, and check looks at what is
  // left. The steps get the fixture as an argument because the table is built once, while the
  // folder changes with each case.
  struct Case {
    const char* what;
    Step arrange;
    As as;
    bool needsRoot;
    int outcome;
    Step check;
  } cases[] = {
      {"plain file keeps its mode",
       [](auto& f) {
         f.write("old contents");
         ::chmod(f.config().c_str(), 0640);
       },
       As::Self, false, kSaved,
       [](auto& f) { EXPECT_EQ(statusOf(f.config()).st_mode & 07777, 0640u); }},
      {"read-only file",
       [](auto& f) {
         // Holds for root too, who could open a 0444 file for writing, so the refusal cannot rest
         // on the open failing.
         f.write("old contents");
         ::chmod(f.config().c_str(), 0444);
       },
       As::Self, false, kCannotCreate,
       [](auto& f) {
         SettingsRecord record = DefaultSettings();
         LoadConfig(f.exe, record);  // loading works
         // The 12 bytes cover the default's 8 characters and the zero after them; the text then
         // ends at the next zero of the default.
         EXPECT_EQ(TextOf(record.CfgNumber), "old contents");
         EXPECT_EQ(f.read(f.config()), "old contents");
       }},
      {"no file in a folder without write access", [](auto& f) { ::chmod(f.dir.c_str(), 0555); },
       As::Nobody, false, kCannotCreate, [](auto& f) { EXPECT_EQ(f.filesInDir(), 0u); }},
      {"writable file in a folder without write access: rewritten in place",
       [](auto& f) {
         // Longer than 112 bytes, so a rewrite in place must also cut the file; the loop below
         // compares the whole contents.
         f.write(std::string(200, 'x'));
         ::chmod(f.config().c_str(), 0644);
         ::chmod(f.dir.c_str(), 0555);
         // Without root the file and folder already belong to the user who saves. With root they
         // are handed to nobody, the user the child becomes, so only the folder's mode stands in
         // the way.
         if (::geteuid() != 0) return;
         EXPECT_EQ(::chown(f.config().c_str(), nobodyUid(), nobodyUid()), 0);
         EXPECT_EQ(::chown(f.dir.c_str(), nobodyUid(), nobodyUid()), 0);
       },
       As::Nobody, false, kSaved, [](auto&) {}},
      {"file of another user",
       [](auto& f) {
         f.write("old contents");
         ::chmod(f.config().c_str(), 0644);
       },
       As::Nobody, true, kCannotCreate,
       [](auto& f) { EXPECT_EQ(f.read(f.config()), "old contents"); }},
      {"file of another user is refused even to root, owner and mode kept",
       [](auto& f) {
         f.write("old contents");
         // Permissions would not stop root here; the owner alone is the reason for the refusal.
         EXPECT_EQ(::chown(f.config().c_str(), nobodyUid(), nobodyUid()), 0);
         ::chmod(f.config().c_str(), 0604);
       },
       As::Self, true, kRefused,
       [](auto& f) {
         EXPECT_EQ(f.read(f.config()), "old contents");
         EXPECT_EQ(statusOf(f.config()).st_uid, nobodyUid());
         // 0604 is an unlikely mode for a newly made file, so a file put in place of the old one
         // would show.
         EXPECT_EQ(statusOf(f.config()).st_mode & 07777, 0604u);
       }},
      {"file in a folder anyone may write: nothing written",
       [](auto& f) {
         f.write("old contents");
         ::chmod(f.config().c_str(), 0644);
         ::chmod(f.dir.c_str(), 01777);
       },
       As::Self, false, kRefused,
       [](auto& f) {
         EXPECT_EQ(f.read(f.config()), "old contents");
         // Only the old file is there: the refusal came without leaving a temporary file.
         EXPECT_EQ(f.filesInDir(), 1u);
       }},
      {"symlink: the file it leads to is rewritten in place, no temporary file",
       [](auto& f) {
         fs::create_directory(f.dir / "real");
         std::ofstream(f.dir / "real" / "zonbel.cfg") << "old contents";
         // The target is relative, so it has to be resolved from the link's folder and not from
         // the current directory.
         fs::create_symlink("real/zonbel.cfg", f.config());
         std::ofstream(f.dir / ".ZONBEL.CFG.tmp-k1ll3d") << "killed";  // a save killed earlier
         std::ofstream(f.dir / "ZONBEL.CFG.k1ll3d") << "a copy of the user's";
       },
       As::Self, false, kSaved,
       [](auto& f) {
         EXPECT_TRUE(fs::is_symlink(f.config()));
         EXPECT_EQ(f.read(f.dir / "real" / "zonbel.cfg"), bytesOf(f.changed()));
         // The folder the link leads to gets no extra file, neither a temporary one nor a lock.
         EXPECT_EQ(std::distance(fs::directory_iterator(f.dir / "real"), {}), 1);
         EXPECT_EQ(f.read(f.dir / "ZONBEL.CFG.k1ll3d"), "a copy of the user's");
         // The link, the folder "real" and the user's copy remain; the leftover of the killed save
         // has been removed.
         EXPECT_EQ(f.filesInDir(), 3u);
       }},
      {"symlink of another user: not followed, its file untouched",
       [](auto& f) {
         std::ofstream(f.dir / "target") << "root's own";
         ::chmod((f.dir / "target").c_str(), 0644);
         fs::create_symlink(f.dir / "target", f.config());
         // lchown changes the link itself, where chown would change the target. The target stays
         // root's, so the link's owner is the only ground for refusal.
         EXPECT_EQ(::lchown(f.config().c_str(), nobodyUid(), nobodyUid()), 0);
       },
       As::Self, true, kRefused,
       [](auto& f) { EXPECT_EQ(f.read(f.dir / "target"), "root's own"); }},
      {"symlink to a file of another user: refused",
       [](auto& f) {
         std::ofstream(f.dir / "target") << "theirs";
         ::chmod((f.dir / "target").c_str(), 0644);
         // The other way round from the case before: the link is the saver's own and its target is
         // not.
         EXPECT_EQ(::chown((f.dir / "target").c_str(), nobodyUid(), nobodyUid()), 0);
         fs::create_symlink(f.dir / "target", f.config());
       },
       As::Self, true, kRefused, [](auto& f) { EXPECT_EQ(f.read(f.dir / "target"), "theirs"); }},
      {"symlink into a folder anyone may write: refused, nothing made there",
       [](auto& f) {
         fs::create_directory(f.dir / "open");
         ::chmod((f.dir / "open").c_str(), 0777);
         // The link's own folder is in order; the one it leads into is not, and that must be
         // noticed before the target is created.
         fs::create_symlink(f.dir / "open" / "new.cfg", f.config());
       },
       As::Self, false, kRefused,
       [](auto& f) { EXPECT_FALSE(fs::exists(f.dir / "open" / "new.cfg")); }},
      {"symlink to a file not there yet",
       [](auto& f) { fs::create_symlink(f.dir / "new.cfg", f.config()); }, As::Self, false, kSaved,
       [](auto& f) {
         // The new file is made where the link points, and the link is not replaced by a plain
         // file.
         EXPECT_TRUE(fs::is_symlink(f.config()));
         EXPECT_EQ(f.read(f.dir / "new.cfg"), bytesOf(f.changed()));
       }},
      {"symlink that leads round in a circle",
       [](auto& f) {
         fs::create_symlink(f.dir / "loop", f.config());
         // Now the file leads to "loop" and "loop" back to it, so following the links reaches no
         // file.
         fs::create_symlink(f.config(), f.dir / "loop");
       },
       As::Self, false, kCannotCreate, [](auto& f) { EXPECT_EQ(f.filesInDir(), 2u); }},
      {"hard link: both names keep sharing the file",
       [](auto& f) {
         f.write("old contents");
         fs::create_hard_link(f.config(), f.dir / "other.cfg");
       },
       As::Self, false, kSaved,
       [](auto& f) {
         EXPECT_EQ(f.read(f.dir / "other.cfg"), bytesOf(f.changed()));
         // A new file renamed into place would have another inode and leave other.cfg with the old
         // contents, so a file with several names has to be rewritten in place.
         EXPECT_EQ(statusOf(f.config()).st_ino, statusOf(f.dir / "other.cfg").st_ino);
       }},
      {"a FIFO", [](auto& f) { ::mkfifo(f.config().c_str(), 0666); }, As::Self, false,
       kCannotCreate, [](auto& f) { EXPECT_TRUE(fs::is_fifo(f.config())); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Skipped before the folder is remade, so without root these cases are neither run nor
    // reported as failures.
    if (c.needsRoot && ::geteuid() != 0) continue;  // a file of another user needs root to make
    TearDown();
    SetUp();
    c.arrange(*this);
    EXPECT_EQ(saveInChild(exe, changed(), c.as), c.outcome);
    ::chmod(dir.c_str(), 0755);
    if (c.outcome == kSaved) {
      // read follows links, so this one comparison serves the symlink cases as well.
      EXPECT_EQ(read(config()), bytesOf(changed()));
    }
    c.check(*this);
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find(".ZONBEL.CFG.tmp-"), std::string::npos)
          << entry.path();
  }
}

// Whatever stands at ZONBEL.CFG, start-up goes on with the defaults unless it is a plain file.
TEST_F(ConfigFileFixture, ANonPlainFileIsReadAsMissingWithoutBlocking) {
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends; its zeros
  // would also wipe out the defaults if they were taken as a file.
  struct Case {
    const char* what;
    std::function<void(ConfigFileFixture&)> arrange;
  } cases[] = {
      {"FIFO without a writer", [](auto& f) { ::mkfifo(f.config().c_str(), 0666); }},
      {"folder", [](auto& f) { fs::create_directory(f.config()); }},
      {"symlink to a device", [](auto& f) { fs::create_symlink("/dev/zero", f.config()); }},
  };
  ::alarm(10);  // a blocking open ends the test rather than hanging it
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    c.arrange(*this);
    SettingsRecord record = DefaultSettings();
    LoadConfig(exe, record);
    EXPECT_EQ(record, DefaultSettings()) << c.what;
  }
  ::alarm(0);
}

// Temporary files of an earlier save that was killed go at the next save; nothing else does:
// not a copy the user made, not a name of the form older saves used.
TEST_F(ConfigFileFixture, TheNextSaveRemovesOnlyItsOwnLeftovers) {
  // A leftover is known by its whole name, its size and its owner together. After "tmp-" come
  // exactly six letters or digits: a1B2c3 goes, while a1B2c3d with seven and a1-2c3 with a dash
  // stay. 500 bytes is more than a save of 112 can have written, so that file stays too.
  struct Case {
    const char* name;
    std::size_t size;
    bool ofNobody;
    bool removed;
  } cases[] = {
      {".ZONBEL.CFG.tmp-a1B2c3", 50, false, true},   {".ZONBEL.CFG.tmp-Zz0000", 0, false, true},
      {".ZONBEL.CFG.tmp-a1B2c3d", 50, false, false}, {".ZONBEL.CFG.tmp-a1-2c3", 50, false, false},
      {".ZONBEL.CFG.tmp-q9w8e7", 500, false, false}, {".OTHER.CFG.tmp-a1b2c3", 50, false, false},
      {".ZONBEL.CFG.tmp-n0b0dy", 50, true, false},   {"ZONBEL.CFG.backup", 112, false, false},
      {"ZONBEL.CFG.a1B2c3", 50, false, false},       {"ZONBEL.CFG.bak", 50, false, false},
  };
  for (const auto& c : cases) {
    if (c.ofNobody && ::geteuid() != 0) continue;
    std::ofstream(dir / c.name) << std::string(c.size, 'z');
    if (c.ofNobody) {
      EXPECT_EQ(::chown((dir / c.name).c_str(), nobodyUid(), nobodyUid()), 0);
    }
  }
  // One save faces all the files at once, so it must pick out the two leftovers among the others.
  SaveConfig(exe, changed());
  for (const auto& c : cases) {
    // The same condition as when the files were made; otherwise a file that was never there would
    // count as wrongly removed.
    if (c.ofNobody && ::geteuid() != 0) continue;
    EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  }
  EXPECT_EQ(read(config()), bytesOf(changed()));
}

// A save killed at any moment leaves the old 112 bytes or the new ones, never a mix or a
// short file, and the next save leaves no temporary file behind.
TEST_F(ConfigFileFixture, ASaveKilledAnywhereLeavesTheOldOrTheNewFile) {
  const SettingsRecord first = DefaultSettings(), second = changed();
  const std::string firstBytes = bytesOf(first), secondBytes = bytesOf(second);
  SaveConfig(exe, first);
  // The fixed seed gives the same waits in each run, though where a kill lands still depends on
  // the scheduler.
  std::mt19937 random(20261222);
  int leftoversSeen = 0;
  for (int round = 0; round < 200; ++round) {
    // The pipe lets the child tell that its first save is done, so the kill falls among saves and
    // not in the child's start.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {  // saves the two records in turn until it is killed
      ::close(ready[0]);
      for (int i = 0;; ++i) {
        // Even rounds write the second record and odd ones the first, so each save changes the
        // contents and a mix of the two would show.
        SaveConfig(exe, i % 2 ? first : second);
        if (i == 0 && ::write(ready[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(ready[1]);
    char started = 0;
    // The parent has closed its own writing end, so if the child dies early the read returns 0 and
    // the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &started, 1), 1);
    ::close(ready[0]);
    // The moment of the kill, at random within a few saves.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Read only after waitpid, when the child is gone and nothing can still be writing.
    std::string now = read(config());
    ASSERT_TRUE(now == firstBytes || now == secondBytes) << "round " << round << ": " << now.size();
    // The config file itself is taken off, so a kill that left one temporary file adds 1.
    leftoversSeen += static_cast<int>(filesInDir()) - 1;
    // This save must also get past whatever the killed child held, such as the writers' lock. It
    // puts the first record back for the next round.
    SaveConfig(exe, first);
    ASSERT_EQ(filesInDir(), 1u) << "round " << round;
  }
  // Printed and not checked, because the number depends on timing; at 0 the rounds have not tried
  // the removal of leftovers.
  std::printf("kills that left a temporary file: %d of 200\n", leftoversSeen);
}

}  // namespace
}  // namespace zonbel
