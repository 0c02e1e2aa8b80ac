// Where ZONBEL.CFG is looked for, from the program file's path.
#include <gtest/gtest.h>

#include "settings/ConfigPath.h"

namespace zonbel {
namespace {

// Checks that SplitExePath cuts a program's path into drive and directory, and that ConfigFilePath
// joins these with the file name again, for drive, network share and Unix paths.
TEST(ConfigPath, BesideTheProgramFile) {
  struct Case {
    const char* exe;
    const char* drive;
    // Keeps its final separator, even for a program in the root. A share has no drive letter, so
    // its server and share names stay in here.
    const char* directory;
    const char* config;
  } cases[] = {
      {"C:\\TOOLS\\PAGING\\PAGER.EXE", "C:", "\\TOOLS\\PAGING\\", "C:\\TOOLS\\PAGING\\ZONBEL.CFG"},
      {"C:\\PAGER.EXE", "C:", "\\", "C:\\ZONBEL.CFG"},
      {"\\\\SERVER\\SHARE\\PAGE\\PAGER.EXE", "", "\\\\SERVER\\SHARE\\PAGE\\",
       "\\\\SERVER\\SHARE\\PAGE\\ZONBEL.CFG"},
      {"/opt/zonbel/zonbel", "", "/opt/zonbel/", "/opt/zonbel/ZONBEL.CFG"},
      {"/zonbel", "", "/", "/ZONBEL.CFG"},
  };
  for (const auto& c : cases) {
    ExePathParts parts = SplitExePath(c.exe);
    EXPECT_EQ(parts.drive, c.drive) << c.exe;
    EXPECT_EQ(parts.directory, c.directory) << c.exe;
    EXPECT_EQ(ConfigFilePath(parts), c.config) << c.exe;
  }
}

// The separator follows the style of the directory: a backslash after \TOOLS, a slash after
// /opt/zonbel.
TEST(ConfigPath, ADirectoryWithoutItsSeparatorGetsOne) {
  EXPECT_EQ(ConfigFilePath({"C:", "\\TOOLS"}), "C:\\TOOLS\\ZONBEL.CFG");
  EXPECT_EQ(ConfigFilePath({"", "/opt/zonbel"}), "/opt/zonbel/ZONBEL.CFG");
}

}  // namespace
}  // namespace zonbel
