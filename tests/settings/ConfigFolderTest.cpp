// Which folder holds ZONBEL.CFG: the one named on the command line, beside the program, or
// the user's configuration folder when the program's own folder may not be written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "settings/ConfigFile.h"
#include "settings/ConfigPath.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

// Tries the choice of the settings folder on an invented machine first, then on real folders.
// Machine holds the files, writable folders, environment and home of one case, and probe() turns
// them into the callbacks that ChooseConfigFolder asks. chosen() passes the result through
// ConfigFilePath, so the tests compare whole paths. The tests on disk use SystemConfigFolderProbe
// instead, one of them in a child process that has given up root.
struct Machine {
  std::set<std::string> files;
  std::set<std::string> writableFolders;
  std::map<std::string, std::string> environment;
  std::string home = "/home/pw";

  // The callbacks hold a pointer to this Machine, so it must outlive the probe; chosen() uses the
  // probe within one expression while its caller still holds the machine. Folders are matched as
  // exact strings: "/usr/lib/zonbel/" is writable only when asked for with its final slash.
  ConfigFolderProbe probe() const {
    return {[this](const std::string& f) { return files.count(f) > 0; },
            [this](const std::string& d) { return writableFolders.count(d) > 0; },
            [this](const char* name) {
              // An unset variable reads as an empty string, so unset and empty look the same to
              // the chooser.
              auto found = environment.find(name);
              return found == environment.end() ? std::string() : found->second;
            },
            [this] { return home; }};
  }
};

std::string chosen(const Machine& machine, const std::string& configDir = {}) {
  return ConfigFilePath(ChooseConfigFolder("/usr/lib/zonbel/zonbel", configDir, machine.probe()));
}

TEST(ConfigFolder, TheOrderOfTheCandidates) {
  struct Case {
    const char* what;
    // The inner braces fill files, writable folders, environment and home in that order. A case
    // that leaves out the fourth keeps "/home/pw", hence /home/pw/.config when HOME is unset; the
    // last case passes "" to have no home at all.
    Machine machine;
    const char* configDir;
    const char* expected;
  } cases[] = {
      {"named folder wins over everything",
       {{"/usr/lib/zonbel/ZONBEL.CFG"}, {"/usr/lib/zonbel/"}, {}},
       "/var/lib/zonbel",
       "/var/lib/zonbel/ZONBEL.CFG"},
      {"named folder with its slash", {}, "/var/lib/zonbel/", "/var/lib/zonbel/ZONBEL.CFG"},
      {"a file beside the program is used even in a read-only folder",
       {{"/usr/lib/zonbel/ZONBEL.CFG"}, {}, {{"HOME", "/home/u"}}},
       "",
       "/usr/lib/zonbel/ZONBEL.CFG"},
      {"a writable program folder without a file",
       {{}, {"/usr/lib/zonbel/"}, {{"HOME", "/home/u"}}},
       "",
       "/usr/lib/zonbel/ZONBEL.CFG"},
      {"system install: XDG_CONFIG_HOME",
       {{}, {}, {{"XDG_CONFIG_HOME", "/home/u/.cfg"}, {"HOME", "/home/u"}}},
       "",
       "/home/u/.cfg/zonbel/ZONBEL.CFG"},
      {"system install: a relative XDG_CONFIG_HOME is ignored",
       {{}, {}, {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}}},
       "",
       "/home/u/.config/zonbel/ZONBEL.CFG"},
      {"system install: ~/.config", {{}, {}, {{"HOME", "/home/u"}}}, "",
       "/home/u/.config/zonbel/ZONBEL.CFG"},
      {"system install without HOME: the password database's home", {{}, {}, {}}, "",
       "/home/pw/.config/zonbel/ZONBEL.CFG"},
      {"no home at all: beside the program after all", {{}, {}, {}, ""}, "",
       "/usr/lib/zonbel/ZONBEL.CFG"},
  };
  for (const auto& c : cases) EXPECT_EQ(chosen(c.machine, c.configDir), c.expected) << c.what;
}

TEST(ConfigFolder, ARelativeNamedFolderIsTakenFromTheCurrentFolderAtStartUp) {
  // Built from the folder the test runs in: started in /work, it expects /work/demo/ZONBEL.CFG.
  std::string expected = (std::filesystem::current_path() / "demo" / "ZONBEL.CFG").string();
  EXPECT_EQ(chosen(Machine{}, "demo"), expected);
}

class ConfigFolderOnDisk : public ::testing::Test {
 protected:
  test::TempDir tempDir{"zonbel-folder"};
  // Must stay below tempDir, because members are initialised in the order of their declaration.
  std::filesystem::path root = tempDir.path();
};

TEST_F(ConfigFolderOnDisk, TheFirstSaveMakesAMissingFolder) {
  // Neither "a" nor "a/zonbel" exists yet, so the save has two levels to create.
  ExePathParts folder = ChooseConfigFolder("/x/zonbel", (root / "a" / "zonbel").string(),
                                           SystemConfigFolderProbe());
  SettingsRecord record;
  SaveConfig(folder, record);
  // file_size throws when the file is missing, so a save that wrote nothing fails here too.
  EXPECT_EQ(std::filesystem::file_size(root / "a" / "zonbel" / "ZONBEL.CFG"), 112u);
}

// Root may write anywhere, so the system install is tried by a user who may not write the
// program's folder: a child process dropped to "nobody".
TEST_F(ConfigFolderOnDisk, AProgramFolderTheUserMayNotWriteSendsItToTheUsersFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
  std::filesystem::create_directories(root / "lib");
  // The child must still reach lib after dropping root. Mode 0755 lets it pass through but not
  // write, so the result turns on write permission and not on an unreachable path.
  std::filesystem::permissions(root, std::filesystem::perms(0755));
  std::filesystem::permissions(root / "lib", std::filesystem::perms(0755));
  std::filesystem::path result = root / "result";
  pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, since a process that has given up root may no longer change it. Exit
    // code 2 tells a failed drop from a wrong path, which gives 1.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::setenv("HOME", "/nonexistent-home", 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // An expectation failing in the child would not reach the parent's results, so the verdict
    // travels as the exit code.
    std::string file = ConfigFilePath(ChooseConfigFolder((root / "lib" / "zonbel").string(), "",
                                                         SystemConfigFolderProbe()));
    ::_exit(file == "/nonexistent-home/.config/zonbel/ZONBEL.CFG" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal has no exit code to read, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zonbel
