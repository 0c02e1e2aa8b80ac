// Reading and writing ZONBEL.CFG on disk: the old file survives every failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "components/Errors.h"
#include "settings/ConfigCodec.h"
#include "settings/ConfigFile.h"

namespace zonbel {
namespace {

namespace fs = std::filesystem;

struct ConfigFileFixture : ::testing::Test {
  fs::path dir;
  ExePathParts exe;
  void SetUp() override {
    char pattern[] = "/tmp/zonbel-cfg-XXXXXX";
    dir = ::mkdtemp(pattern);
    exe = SplitExePath((dir / "zonbel").string());
  }
  void TearDown() override {
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }
  fs::path config() const { return dir / "ZONBEL.CFG"; }
  std::string read(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& bytes) const {
    std::ofstream(config(), std::ios::binary) << bytes;
  }
  std::size_t filesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
  SettingsRecord changed() const {
    SettingsRecord record = DefaultSettings();
    SetText(record.CfgNumber, "555-0100");
    record.CfgRings = 4;
    return record;
  }
};

TEST_F(ConfigFileFixture, SavedFileIs112BytesAndReadsBackTheSame) {
  SettingsRecord record = changed();
  record.CfgReserved2[3] = 0x5a;
  SaveConfig(exe, record);
  EXPECT_EQ(fs::file_size(config()), 112u);
  SettingsRecord back = DefaultSettings();
  LoadConfig(exe, back);
  EXPECT_EQ(back, record);
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(ConfigFileFixture, MissingFileKeepsTheDefaults) {
  SettingsRecord record = DefaultSettings();
  LoadConfig(exe, record);
  EXPECT_EQ(record, DefaultSettings());
}

TEST_F(ConfigFileFixture, LongFileLoadsItsFirst112BytesAndTheNextSaveWrites112) {
  std::string bytes(reinterpret_cast<const char*>(EncodeSettings(changed()).data()), 112);
  write(bytes + std::string(88, 'x'));
  SettingsRecord record = DefaultSettings();
  LoadConfig(exe, record);
  EXPECT_EQ(record, changed());
  SaveConfig(exe, record);
  EXPECT_EQ(read(config()), bytes);
}

TEST_F(ConfigFileFixture, ReadOnlyFileLoadsButRefusesTheSaveAndStaysAsItWas) {
  write("old contents");
  ::chmod(config().c_str(), 0444);
  SettingsRecord record = DefaultSettings();
  LoadConfig(exe, record);
  try {
    SaveConfig(exe, changed());
    FAIL() << "saved over a read-only file";
  } catch (const ProgramError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + config().string());
  }
  EXPECT_EQ(read(config()), "old contents");
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(ConfigFileFixture, AWriteThatFailsPartWayLeavesTheOldFileByteForByte) {
  SaveConfig(exe, DefaultSettings());
  std::string before = read(config());
  int calls = 0;
  auto diskFills = [&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++calls == 1) return ::write(fd, data, size < 50 ? size : 50);
    errno = ENOSPC;
    return -1;
  };
  try {
    SaveConfig(exe, changed(), diskFills);
    FAIL() << "a failed write reported success";
  } catch (const ProgramError& e) {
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
  fs::current_path(was);
  EXPECT_TRUE(fs::exists(config()));
  EXPECT_FALSE(fs::exists(elsewhere / "ZONBEL.CFG"));
}

// Root passes every permission check, so "cannot be written" is tried as an ordinary user.
int saveAsNobody(const ExePathParts& exe, const SettingsRecord& record) {
  pid_t child = ::fork();
  if (child == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && nobody && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
      ::_exit(3);
    try {
      SaveConfig(exe, record);
      ::_exit(0);
    } catch (const ProgramError& e) {
      ::_exit(std::string(e.what()) == "Cannot create file " + ConfigFilePath(exe) ? 1 : 2);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConfigFileFixture, AFolderWithoutWriteAccessFailsWithCannotCreate) {
  write("old contents");
  ::chmod(config().c_str(), 0666);
  ::chmod(dir.c_str(), 0555);
  EXPECT_EQ(saveAsNobody(exe, changed()), 1);
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(read(config()), "old contents");
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(ConfigFileFixture, AFileOfAnotherUserFailsWithCannotCreate) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  write("old contents");
  ::chmod(config().c_str(), 0644);
  ::chmod(dir.c_str(), 0777);
  EXPECT_EQ(saveAsNobody(exe, changed()), 1);
  EXPECT_EQ(read(config()), "old contents");
}

}  // namespace
}  // namespace zonbel
