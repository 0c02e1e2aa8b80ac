// The settings folder while another user (`nobody`, in a child of the test) changes what its
// path leads to, many times over, and several writers at once: root never reads that user's
// bytes, never writes a file it did not mean to, and no writer's change is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "components/Errors.h"
#include "settings/CallersList.h"
#include "settings/ConfigFile.h"
#include "settings/ProgramIni.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

namespace fs = std::filesystem;

constexpr int kReads = 300;

uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void OwnBy(const fs::path& path, uid_t owner) {
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

// A loop run as `nobody` in a child until the test ends; the test goes on once it has run
// once, so that every read of the test meets it under way.
class AsNobody {
 public:
  explicit AsNobody(const std::function<void()>& step) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const uid_t nobody = NobodyUid();
      if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
      step();
      if (::write(ready[1], "r", 1) != 1) ::_exit(4);
      for (;;) step();
    }
    ::close(ready[1]);
    char running = 0;
    started_ = ::read(ready[0], &running, 1) == 1;
    ::close(ready[0]);
  }
  ~AsNobody() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  AsNobody(const AsNobody&) = delete;
  AsNobody& operator=(const AsNobody&) = delete;
  bool started() const { return started_; }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
};

// Points the link at `link` to `to` in one step (a new link renamed over it).
void PointLink(const fs::path& link, const fs::path& to) {
  const std::string next = link.string() + ".next";
  ::unlink(next.c_str());
  if (::symlink(to.c_str(), next.c_str()) == 0) ::rename(next.c_str(), link.c_str());
}

// Root's settings and another user's side by side under a sticky folder anyone may write, as
// /tmp is; that user's link there leads to either, flipped all the time. On their side
// ZONBEL.CFG leads to a file only root may read, and zonbel.ini runs their program.
struct FlippedLink : ::testing::Test {
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the case is root on a path another user steers";
    ::chmod(root.c_str(), 0755);
    for (const fs::path& made : {open, rootSide / "s", theirSide / "s"})
      fs::create_directories(made);
    ::chmod(open.c_str(), 01777);
    std::ofstream(rootSide / "s" / "zonbel.ini") << "OnEvent=/usr/bin/true\n";
    std::ofstream(secret, std::ios::binary) << kSecret;
    ::chmod(secret.c_str(), 0600);
    std::ofstream(theirSide / "s" / "zonbel.ini") << "OnEvent=/theirs/run-as-root\n";
    std::ofstream(theirSide / "s" / "callers.conf") << "5551230000 ignore Theirs\n";
    fs::create_symlink(secret, theirSide / "s" / "ZONBEL.CFG");
    for (const fs::path& path : {theirSide, theirSide / "s", theirSide / "s" / "zonbel.ini",
                                 theirSide / "s" / "callers.conf", theirSide / "s" / "ZONBEL.CFG"})
      OwnBy(path, NobodyUid());
    fs::create_symlink(rootSide, link);
    OwnBy(link, NobodyUid());
  }

  static constexpr const char* kSecret =
      "root's own secret, much longer than the 112 bytes of "
      "ZONBEL.CFG so that a save through it would cut it short";
  test::TempDir tempDir{"zonbel-race"};
  fs::path root = tempDir.path(), open = root / "open", rootSide = root / "root",
           theirSide = root / "theirs", secret = root / "secret", link = open / "cfg";
  ExePathParts folder = SplitExePath((link / "s" / "zonbel").string());
  std::function<void()> flip = [this] {
    PointLink(link, rootSide);
    PointLink(link, theirSide);
  };
};

TEST_F(FlippedLink, RootNeverReadsTheirZonbelIniOrCallersConf) {
  AsNobody flipper(flip);
  ASSERT_TRUE(flipper.started());
  for (int read = 0; read < kReads; ++read) {
    ASSERT_NE(ReadProgramIni(folder).onEvent, "/theirs/run-as-root") << "read " << read;
    ASSERT_TRUE(ReadCallersList(folder).list.empty()) << "read " << read;
  }
}

TEST_F(FlippedLink, RootNeverShowsNorCutsTheFileTheirLinkLeadsTo) {
  AsNobody flipper(flip);
  ASSERT_TRUE(flipper.started());
  for (int round = 0; round < kReads; ++round) {
    SettingsRecord record = DefaultSettings();
    LoadConfig(folder, record);
    ASSERT_EQ(record, DefaultSettings()) << "round " << round;
    EXPECT_THROW(SaveConfig(folder, DefaultSettings()), ProgramError) << "round " << round;
  }
  EXPECT_EQ(FileText(secret), kSecret);
}

// The settings folder is another user's: zonbel.ini comes and goes there. Whether it is there
// when the folder is judged or not, root reads nothing of it.
TEST(AppearingFile, AZonbelIniThatComesAndGoesInAnotherUsersFolderIsNeverRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "the case is root on a folder another user owns";
  test::TempDir tempDir("zonbel-appear");
  ::chmod(tempDir.path().c_str(), 0755);
  const fs::path theirs = tempDir.path() / "theirs";
  fs::create_directory(theirs);
  OwnBy(theirs, NobodyUid());
  const ExePathParts folder = SplitExePath((theirs / "zonbel").string());
  AsNobody appearing([&] {
    { std::ofstream(theirs / "new.ini") << "OnEvent=/theirs/run-as-root\n"; }
    ::rename((theirs / "new.ini").c_str(), (theirs / "zonbel.ini").c_str());
    ::unlink((theirs / "zonbel.ini").c_str());
  });
  ASSERT_TRUE(appearing.started());
  for (int read = 0; read < kReads; ++read)
    ASSERT_EQ(ReadProgramIni(folder).onEvent, std::nullopt) << "read " << read;
}

// Eight writers at once, each changing a byte of its own, thirty times: each succeeds, the
// file holds every change, and no temporary file is left.
TEST(SeveralWriters, EachSucceedsAndNoChangeIsLost) {
  constexpr std::size_t kWriters = 8;
  constexpr int kRounds = 30;
  test::TempDir tempDir("zonbel-writers");
  const ExePathParts folder = SplitExePath((tempDir.path() / "zonbel").string());
  for (int round = 0; round < kRounds; ++round) {
    SaveConfig(folder, DefaultSettings());
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> writers;
    for (std::size_t writer = 0; writer < kWriters; ++writer) {
      pid_t child = ::fork();
      if (child == 0) {
        ::close(gate[1]);
        char go = 0;
        if (::read(gate[0], &go, 1) != 0) ::_exit(3);  // all start when the gate closes
        try {
          UpdateConfig(folder, [writer](SettingsRecord& record) {
            record.CfgReserved2[writer] = 1;
            return true;
          });
        } catch (const std::exception& failure) {
          std::fprintf(stderr, "writer %zu: %s\n", writer, failure.what());
          ::_exit(1);
        }
        ::_exit(0);
      }
      writers.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : writers) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    SettingsRecord record = DefaultSettings();
    LoadConfig(folder, record);
    for (std::size_t writer = 0; writer < kWriters; ++writer)
      EXPECT_EQ(record.CfgReserved2[writer], 1) << "round " << round << ", writer " << writer;
    for (const auto& entry : fs::directory_iterator(tempDir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".ZONBEL.CFG.tmp-"), std::string::npos)
          << entry.path();
  }
}

}  // namespace
}  // namespace zonbel
