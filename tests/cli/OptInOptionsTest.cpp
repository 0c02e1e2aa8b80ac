// --modem-init and --on-event among the other options, and zonbel.ini behind them: the
// command line wins.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/OptInOptions.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<std::string> modemInit;
  std::optional<std::string> onEvent;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

class OptInParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptInParse, FindsTheTwoOptions) {
  CommandLine command = ParseCommandLine(GetParam().arguments);
  ASSERT_EQ(command.action, CommandLine::Action::Run) << command.text;
  const ProgramOptions& parsed = command.options;
  EXPECT_EQ(parsed.modemInit, GetParam().modemInit);
  EXPECT_EQ(parsed.onEvent, GetParam().onEvent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptInParse,
    ::testing::Values(
        ParseCase{"None", {"zonbel"}, std::nullopt, std::nullopt},
        ParseCase{"Both",
                  {"zonbel", "--modem-init", "AT+VCID=1", "--on-event", "/opt/h/notify"},
                  "AT+VCID=1",
                  "/opt/h/notify"},
        ParseCase{"WithEquals", {"zonbel", "--modem-init=AT+VCID=1"}, "AT+VCID=1", std::nullopt},
        ParseCase{"EmptyValue", {"zonbel", "--on-event="}, std::nullopt, ""},
        ParseCase{"AmongOthers",
                  {"zonbel", "--headless", "--on-event", "x", "--config-dir", "/c"},
                  std::nullopt,
                  "x"}),
    test::PrintedName());

TEST(OptInParse, BothAreInTheHelp) {
  std::string help = ParseCommandLine({"zonbel", "--help"}).text;
  EXPECT_NE(help.find("--modem-init <STRING>"), std::string::npos) << help;
  EXPECT_NE(help.find("--on-event <PROGRAM>"), std::string::npos) << help;
  EXPECT_NE(help.find("zonbel.ini"), std::string::npos) << help;
}

class OptInResolve : public ::testing::Test {
 protected:
  OptInResolve() { parts_ = SplitExePath(folder_.string() + "/zonbel"); }
  void ini(const std::string& text) { std::ofstream(folder_ / "zonbel.ini") << text; }

  test::TempDir tempDir_{"zonbel-optin"};
  std::filesystem::path folder_ = tempDir_.path();
  ExePathParts parts_;
};

TEST_F(OptInResolve, NothingGivenIsNothingAtAll) {
  OptInSettings s = ResolveOptIns(ProgramOptions{}, parts_);
  EXPECT_EQ(s.modemInit, "");
  EXPECT_EQ(s.onEvent, "");
}

TEST_F(OptInResolve, TheFileFillsInWhatTheCommandLineLeavesOut) {
  ini("ModemInit=AT+VCID=1\nOnEvent=/opt/h/mail\n");
  ProgramOptions options;
  options.onEvent = "/opt/h/notify";
  OptInSettings s = ResolveOptIns(options, parts_);
  EXPECT_EQ(s.modemInit, "AT+VCID=1");
  EXPECT_EQ(s.onEvent, "/opt/h/notify");
}

TEST_F(OptInResolve, TheEventTypesComeFromTheCommandLineOrElseTheFile) {
  ini("OnEventTypes=caller,dialed\n");
  EXPECT_EQ(ResolveOptIns(ProgramOptions{}, parts_).onEventTypes, "caller,dialed");
  CommandLine command = ParseCommandLine({"zonbel", "--on-event-types", "ring"});
  ASSERT_EQ(command.action, CommandLine::Action::Run) << command.text;
  EXPECT_EQ(ResolveOptIns(command.options, parts_).onEventTypes, "ring");
}

TEST_F(OptInResolve, AnEmptyValueOnTheCommandLineTurnsTheFilesOff) {
  ini("ModemInit=AT+VCID=1\n");
  ProgramOptions options;
  options.modemInit = "";
  EXPECT_EQ(ResolveOptIns(options, parts_).modemInit, "");
}

}  // namespace
}  // namespace zonbel
