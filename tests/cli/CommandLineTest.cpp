// The command line: what each form of it asks for, and what is refused.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace zonbel {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, EachFormAndItsAction) {
  struct Case {
    QStringList arguments;
    Action action;
    bool headless;
    std::string configDir;
  } cases[] = {
      {{"zonbel"}, Action::Run, false, ""},
      {{"zonbel", "--headless"}, Action::Run, true, ""},
      {{"zonbel", "--config-dir", "/var/lib/zonbel"}, Action::Run, false, "/var/lib/zonbel"},
      {{"zonbel", "--config-dir=/srv/z", "--headless"}, Action::Run, true, "/srv/z"},
      {{"zonbel", "--headless", "--help"}, Action::ShowHelp, false, ""},
      {{"zonbel", "-h"}, Action::ShowHelp, false, ""},
      {{"zonbel", "--version"}, Action::ShowVersion, false, ""},
      {{"zonbel", "--bogus"}, Action::Refuse, false, ""},
      {{"zonbel", "--config-dir"}, Action::Refuse, false, ""},
      {{"zonbel", "--config-dir="}, Action::Refuse, false, ""},
      {{"zonbel", "COM2"}, Action::Refuse, false, ""},
  };
  for (const auto& c : cases) {
    CommandLine line = ParseCommandLine(c.arguments);
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(line.action, c.action) << line.text;
    if (line.action != Action::Run) continue;
    EXPECT_EQ(line.options.headless, c.headless);
    EXPECT_EQ(line.options.configDir, c.configDir);
  }
}

TEST(CommandLine, TheSettingsCommandTakesRepeatedAndFollowingAssignments) {
  struct Case {
    QStringList arguments;
    Action action;
    std::vector<QString> set;
  } cases[] = {
      {{"zonbeld", "--set", "rings=1", "minutes=0"}, Action::Settings, {"rings=1", "minutes=0"}},
      {{"zonbel", "--set", "port=3", "--set=number=555 0100"},
       Action::Settings,
       {"port=3", "number=555 0100"}},
      {{"zonbeld", "--show-settings"}, Action::Settings, {}},
      {{"zonbeld", "rings=1"}, Action::Refuse, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    CommandLine line = ParseCommandLine(
        c.arguments, c.arguments.front() == "zonbeld" ? ProgramKind::Daemon : ProgramKind::Desktop);
    EXPECT_EQ(line.action, c.action) << line.text;
    EXPECT_EQ(line.options.settingsToSet, c.set);
  }
}

TEST(CommandLine, TheWindowlessProgramIsAlwaysHeadlessAndHasNoHeadlessOption) {
  CommandLine plain = ParseCommandLine({"zonbeld", "--config-dir", "/x"}, ProgramKind::Daemon);
  EXPECT_EQ(plain.action, Action::Run);
  EXPECT_TRUE(plain.options.headless);
  EXPECT_EQ(plain.options.program, ProgramKind::Daemon);
  EXPECT_EQ(ParseCommandLine({"zonbeld", "--headless"}, ProgramKind::Daemon).action,
            Action::Refuse);
  std::string help = ParseCommandLine({"zonbeld", "--help"}, ProgramKind::Daemon).text;
  EXPECT_EQ(help.rfind("Usage: zonbeld [options]", 0), 0u) << help;
  EXPECT_EQ(help.find("--headless"), std::string::npos);
}

TEST(CommandLine, VersionHelpAndRefusalTexts) {
  EXPECT_EQ(ParseCommandLine({"zonbel", "--version"}).text, "zonbel 2.0");
  std::string help = ParseCommandLine({"zonbel", "--help"}).text;
  EXPECT_EQ(help.rfind("Usage: zonbel [options]", 0), 0u) << help;
  for (const char* named : {"--headless", "--config-dir <DIR>", "XDG_CONFIG_HOME", "--version"})
    EXPECT_NE(help.find(named), std::string::npos) << named;
  EXPECT_EQ(ParseCommandLine({"zonbel", "--bogus"}).text, "Unknown option 'bogus'.");
  EXPECT_EQ(ParseCommandLine({"zonbel", "COM2"}).text, "Unexpected argument 'COM2'.");
}

}  // namespace
}  // namespace zonbel
