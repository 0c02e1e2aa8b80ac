// The trust rule on real files of the settings folder, judged by root and by an ordinary user
// (`nobody`) in a child of the test: whom each folder, file and link may steer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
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
#include "settings/ConfigFile.h"
#include "settings/ProgramIni.h"
#include "settings/SettingsTrust.h"
#include "tests/support/AsUser.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

namespace fs = std::filesystem;

// Builds real folders, files and links with set owners and modes, and asks ConfigFileRefusal about
// them as root and as nobody. makeCase turns each row of kCases into a numbered folder; verdictsAs
// judges all of them in a child and returns one character per folder, matched to the rows by
// index. All folders must stand before the judging starts, and giving files to other users takes
// root. The remaining tests follow a refusal through reading, loading and saving, and check the
// folder that a first save creates.
uid_t nobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

constexpr uid_t kRoot = 0, kStranger = 54321;  // a user id nobody logs in as
// Looked up because the id differs between systems; 65534 is used when the account is not found.
const uid_t kNobody = nobodyUid();

// In the link cases ZONBEL.CFG points to real.cfg, either beside it or inside a subfolder with
// mode 01777.
enum class Entry { Plain, Missing, Link, LinkOfNobody, LinkIntoOpenFolder };

// A settings folder and what stands at ZONBEL.CFG; whether root, and whether nobody, may use it.
struct Case {
  const char* what;
  uid_t folderOwner;
  mode_t folderMode;
  Entry entry;
  // For a link, the owner and mode are those of the file it points to; for Missing they are
  // unused.
  uid_t fileOwner;
  mode_t fileMode;
  bool rootMay;
  bool nobodyMay;
};

// Root accepts only what root owns, nobody accepts what root or nobody owns, and that goes for
// folder, file and link alike. Write permission for group or others refuses both users: 0664 has
// the group's write bit and 0646 the others', while 0644 has neither. The sticky bit of 01777 does
// not make up for it.
const Case kCases[] = {
    {"root's folder and file", kRoot, 0755, Entry::Plain, kRoot, 0644, true, true},
    {"nobody's folder and file", kNobody, 0700, Entry::Plain, kNobody, 0600, false, true},
    {"root's file in nobody's folder", kNobody, 0755, Entry::Plain, kRoot, 0644, false, true},
    {"nobody's file in root's folder", kRoot, 0755, Entry::Plain, kNobody, 0644, false, true},
    {"a stranger's file", kRoot, 0755, Entry::Plain, kStranger, 0644, false, false},
    {"file its group may write", kRoot, 0755, Entry::Plain, kRoot, 0664, false, false},
    {"file others may write", kRoot, 0755, Entry::Plain, kRoot, 0646, false, false},
    {"folder its group may write", kRoot, 0775, Entry::Plain, kRoot, 0644, false, false},
    {"sticky folder anyone may write", kRoot, 01777, Entry::Plain, kRoot, 0644, false, false},
    {"no file yet in nobody's folder", kNobody, 0755, Entry::Missing, 0, 0, false, true},
    {"no file yet in an open folder", kRoot, 01777, Entry::Missing, 0, 0, false, false},
    {"root's link to root's file", kRoot, 0755, Entry::Link, kRoot, 0644, true, true},
    {"root's link to a group-writable file", kRoot, 0755, Entry::Link, kRoot, 0660, false, false},
    {"nobody's link to root's file", kRoot, 0755, Entry::LinkOfNobody, kRoot, 0644, false, true},
    {"link into a folder anyone may write", kRoot, 0755, Entry::LinkIntoOpenFolder, kRoot, 0644,
     false, false},
};

void makeCase(const Case& c, const fs::path& folder) {
  fs::create_directory(folder);
  const fs::path config = folder / "ZONBEL.CFG";
  fs::path file = config;
  // Where a link is wanted, the contents go under another name, and the two paths differing is
  // what later causes the symlink to be made.
  if (c.entry == Entry::Link || c.entry == Entry::LinkOfNobody) file = folder / "real.cfg";
  if (c.entry == Entry::LinkIntoOpenFolder) {
    fs::create_directory(folder / "open");
    ::chmod((folder / "open").c_str(), 01777);
    file = folder / "open" / "real.cfg";
  }
  // The mode is set by chmod after the file exists, because the umask applies at creation: under
  // 022 a wanted 0664 would end up as 0644 and the case would test nothing.
  if (c.entry != Entry::Missing) {
    std::ofstream(file) << "the settings";
    ::chmod(file.c_str(), c.fileMode);
    EXPECT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
  }
  if (file != config) fs::create_symlink(file, config);
  if (c.entry == Entry::LinkOfNobody) {
    // lchown changes the link itself; chown would follow it and give real.cfg to nobody instead.
    EXPECT_EQ(::lchown(config.c_str(), kNobody, kNobody), 0);
  }
  ::chmod(folder.c_str(), c.folderMode);
  EXPECT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
}

// Each case's verdict ('1' may use, '0' refused), judged in a child running as `uid`.
std::string verdictsAs(uid_t uid, const std::vector<fs::path>& folders) {
  return test::OutputAs(uid, [&] {
    std::string verdicts;
    // SplitExePath expects the path of a program, so a file name is added for it to cut off again.
    // An empty refusal means the file may be used.
    for (const fs::path& folder : folders)
      verdicts += ConfigFileRefusal(SplitExePath((folder / "zonbel").string())).empty() ? '1' : '0';
    return verdicts;
  });
}

TEST(SettingsTrust, EachFolderFileAndLinkAsRootAndAsNobody) {
  if (::geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
  test::TempDir tempDir("zonbel-trust");
  ::chmod(tempDir.path().c_str(), 0755);  // nobody reaches the case folders
  std::vector<fs::path> folders;
  for (const Case& c : kCases) {
    // The name is the number of folders so far, so folder "0" belongs to the first row.
    folders.push_back(tempDir.path() / std::to_string(folders.size()));
    makeCase(c, folders.back());
  }
  const std::string asRoot = verdictsAs(0, folders), asNobody = verdictsAs(kNobody, folders);
  // The loop below indexes both strings by folder, so a short answer from a child has to stop the
  // test here.
  ASSERT_EQ(asRoot.size(), folders.size());
  ASSERT_EQ(asNobody.size(), folders.size());
  for (std::size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(kCases[i].what);
    EXPECT_EQ(asRoot[i] == '1', kCases[i].rootMay);
    EXPECT_EQ(asNobody[i] == '1', kCases[i].nobodyMay);
  }
}

// A folder with mode 0777 holding both settings files. It belongs to the user running the test, so
// these tests need no root.
struct RefusedFolder : ::testing::Test {
  test::TempDir tempDir{"zonbel-refused"};
  ExePathParts folder = SplitExePath((tempDir.path() / "zonbel").string());
  void SetUp() override {
    std::ofstream(tempDir.path() / "zonbel.ini") << "OnEvent=/tmp/theirs\nModemInit=ATZ\n";
    std::ofstream(tempDir.path() / "ZONBEL.CFG") << "555-0199";
    ::chmod(tempDir.path().c_str(), 0777);
  }
};

// Each refusal is one line: what, the path at fault, why.
TEST_F(RefusedFolder, IsNamedInOneLinePerFile) {
  // Both lines name the folder, not the file, since its mode is what lets others replace either
  // one.
  const std::string at = tempDir.path().string() + " may be written by others";
  EXPECT_EQ(
      SettingsRefusals(folder),
      (std::vector<SettingsRefusal>{
          {"ZONBEL.CFG refused (read as missing, never written): " + at,
           "ZONBEL.CFG Refused, Others Could Change It"},
          {"zonbel.ini refused (ignored): " + at, "zonbel.ini Refused, Others Could Change It"}}));
}

TEST_F(RefusedFolder, GivesNoIniSettingsTheDefaultRecordAndNoSave) {
  ProgramIniSettings ini = ReadProgramIni(folder);
  EXPECT_EQ(ini.onEvent, std::nullopt);
  EXPECT_EQ(ini.modemInit, std::nullopt);
  SettingsRecord record = DefaultSettings();
  LoadConfig(folder, record);
  // The file holds other bytes, so a record still equal to the defaults shows that they were not
  // loaded.
  EXPECT_EQ(record, DefaultSettings());
  EXPECT_THROW(SaveConfig(folder, record), ProgramError);
  // The save must throw before it touches the file: the old text has to be there in full.
  std::ifstream in(tempDir.path() / "ZONBEL.CFG");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "555-0199");
}

TEST(SettingsTrust, AFolderTheFirstSaveMakesIsTrustedWhateverTheUmask) {
  test::TempDir tempDir("zonbel-new");
  // With this umask a folder made with 0777 would get 0775, which the table above refuses, so
  // SaveConfig cannot leave the mode to the umask. The umask belongs to the whole process and is
  // put back right after the save.
  mode_t was = ::umask(002);
  ExePathParts folder = SplitExePath((tempDir.path() / "a" / "b" / "zonbel").string());
  SaveConfig(folder, DefaultSettings());
  ::umask(was);
  EXPECT_EQ(ConfigFileRefusal(folder), "");
  SettingsRecord record;
  LoadConfig(folder, record);
  EXPECT_EQ(record, DefaultSettings());
}

}  // namespace
}  // namespace zonbel
