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

// Follows the optional settings through two stages: ParseCommandLine keeps each as an optional,
// and ResolveOptIns then merges those with zonbel.ini. The difference between an option left out
// and one given empty has to survive the first stage, because in the second the former lets the
// file's value through and the latter suppresses it. The OptInResolve tests go through a real file
// in a temporary folder, while the LaterOptIns cases pass the file's settings ready made and
// collect the warnings through a callback.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  std::optional<std::string> modemInit;
  std::optional<std::string> onEvent;
};

// GoogleTest prints a parameter through this operator and would otherwise dump its raw bytes. It
// has to stay in the namespace of ParseCase, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

class OptInParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptInParse, FindsTheTwoOptions) {
  CommandLine command = ParseCommandLine(GetParam().arguments);
  // Stops the case here, since the options are worth comparing only when the line was accepted as
  // a normal run.
  ASSERT_EQ(command.action, CommandLine::Action::Run) << command.text;
  const ProgramOptions& parsed = command.options;
  // Both sides are optionals, so nullopt and an empty string are unequal: "--on-event=" must give
  // "" and not nullopt.
  EXPECT_EQ(parsed.modemInit, GetParam().modemInit);
  EXPECT_EQ(parsed.onEvent, GetParam().onEvent);
}

// "--modem-init=AT+VCID=1" has two '=' signs; only the first one splits, so the value keeps its
// own and stays "AT+VCID=1".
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

// A plain TEST beside the parameterized ones: it takes no parameter and runs once, not once for
// each case.
TEST(OptInParse, BothAreInTheHelp) {
  std::string help = ParseCommandLine({"zonbel", "--help"}).text;
  EXPECT_NE(help.find("--modem-init <STRING>"), std::string::npos) << help;
  EXPECT_NE(help.find("--on-event <PROGRAM>"), std::string::npos) << help;
  EXPECT_NE(help.find("zonbel.ini"), std::string::npos) << help;
}

class OptInResolve : public ::testing::Test {
 protected:
  // The path only has to name a program inside the temporary folder; the test creates no such
  // program. What matters is the folder, because that is where ini() puts the file.
  OptInResolve() { parts_ = SplitExePath(folder_.string() + "/zonbel"); }
  // The unnamed stream is closed at the end of the statement, so the text is on disk before
  // ResolveOptIns reads it. Opening truncates: a second call replaces the file and does not add to
  // it.
  void ini(const std::string& text) { std::ofstream(folder_ / "zonbel.ini") << text; }

  // Must stay above folder_, whose initializer reads it; members are initialized in the order they
  // are declared.
  test::TempDir tempDir_{"zonbel-optin"};
  std::filesystem::path folder_ = tempDir_.path();
  ExePathParts parts_;
};

// No zonbel.ini is written here, so a missing file must resolve to empty values and not to a
// failure.
TEST_F(OptInResolve, NothingGivenIsNothingAtAll) {
  OptInSettings s = ResolveOptIns(ProgramOptions{}, parts_);
  EXPECT_EQ(s.modemInit, "");
  EXPECT_EQ(s.onEvent, "");
}

// The choice is made setting by setting: OnEvent from the command line beats the file's, yet the
// file's ModemInit still counts.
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
  // Assigning "" fills the optional. Left unset, it would let AT+VCID=1 through from the file, as
  // the test of the left-out value shows.
  options.modemInit = "";
  EXPECT_EQ(ResolveOptIns(options, parts_).modemInit, "");
}

// The broker's TLS files, its commands and the history's file: given on the command line, in
// zonbel.ini, in both (the command line wins, given empty too), or malformed in the file.
struct LaterCase {
  const char* name;
  std::vector<std::string> arguments;
  ProgramIniSettings ini;
  // Once resolved these are plain strings, so a path that was never given and one given empty both
  // end as "".
  std::string mqttCa, mqttCert, mqttKey;
  bool mqttCommands;
  // Stays an optional even after resolving: nullopt when neither source names it, "" when the
  // command line gives it empty, and "off" handed on as the word it is.
  std::optional<std::string> history;
  // Last and with a default, so that rows expecting no warning can leave it out.
  std::vector<std::string> warnings = {};
};

std::ostream& operator<<(std::ostream& out, const LaterCase& c) { return out << c.name; }

// The ca argument switches all three TLS files: with it, cert and key get fixed /ini paths, and
// without it all three are unset. It is copied, not moved, because the next two lines test it
// again.
ProgramIniSettings IniOf(std::optional<std::string> commands, std::optional<std::string> history,
                         std::optional<std::string> ca = std::nullopt) {
  ProgramIniSettings ini;
  ini.mqttCa = ca;
  // The optional is spelled out because a string literal and nullopt have no common type for the
  // conditional operator.
  ini.mqttCert = ca ? std::optional<std::string>("/ini/cert.pem") : std::nullopt;
  ini.mqttKey = ca ? std::optional<std::string>("/ini/key.pem") : std::nullopt;
  ini.mqttCommands = std::move(commands);
  ini.history = std::move(history);
  return ini;
}

// Paths here start with /cl and those of IniOf with /ini, so a failed comparison shows at once
// which source won.
const std::vector<std::string> kAllGiven = {
    "zonbel",     "--mqtt-ca",   "/cl/ca.pem", "--mqtt-cert",  "/cl/cert.pem",
    "--mqtt-key", "/cl/key.pem", "--history",  "/cl/calls.db", "--mqtt-commands"};
const std::string kWarning =
    "zonbel.ini: MqttCommands=maybe is neither yes nor no; the MQTT commands stay off";

class LaterOptIns : public ::testing::TestWithParam<LaterCase> {};

TEST_P(LaterOptIns, AreChosenFromTheCommandLineThenTheFile) {
  const LaterCase& c = GetParam();
  CommandLine command = ParseCommandLine(c.arguments);
  ASSERT_EQ(command.action, CommandLine::Action::Run) << command.text;
  std::vector<std::string> warnings;
  // This overload takes the file's settings directly and reports through the callback. The lambda
  // holds warnings by reference, so the vector is declared before the call.
  OptInSettings s = ResolveOptIns(command.options, c.ini,
                                  [&](const std::string& line) { warnings.push_back(line); });
  EXPECT_EQ(s.mqttCa, c.mqttCa);
  EXPECT_EQ(s.mqttCert, c.mqttCert);
  EXPECT_EQ(s.mqttKey, c.mqttKey);
  EXPECT_EQ(s.mqttCommands, c.mqttCommands);
  EXPECT_EQ(s.history, c.history);
  // The whole list is compared, so a warning in a row that expects none fails as well.
  EXPECT_EQ(warnings, c.warnings);
}

// In GivenEmpty, clearing the CA leaves the certificate and key from the file in force, as each is
// resolved on its own. The rows take yes, 1 and TRUE as on, and No, 0 and false as off; any other
// word, the empty one included, keeps the commands off with a warning. In Both the flag beats the
// file's "no".
INSTANTIATE_TEST_SUITE_P(
    Cases, LaterOptIns,
    ::testing::Values(
        LaterCase{"None", {"zonbel"}, {}, "", "", "", false, std::nullopt},
        LaterCase{"Given",
                  kAllGiven,
                  {},
                  "/cl/ca.pem",
                  "/cl/cert.pem",
                  "/cl/key.pem",
                  true,
                  "/cl/calls.db"},
        LaterCase{"InTheFile",
                  {"zonbel"},
                  IniOf("yes", "/ini/calls.db", "/ini/ca.pem"),
                  "/ini/ca.pem",
                  "/ini/cert.pem",
                  "/ini/key.pem",
                  true,
                  "/ini/calls.db"},
        LaterCase{"Both", kAllGiven, IniOf("no", "off", "/ini/ca.pem"), "/cl/ca.pem",
                  "/cl/cert.pem", "/cl/key.pem", true, "/cl/calls.db"},
        LaterCase{"GivenEmpty",
                  {"zonbel", "--mqtt-ca=", "--history="},
                  IniOf("1", "/ini/calls.db", "/ini/ca.pem"),
                  "",
                  "/ini/cert.pem",
                  "/ini/key.pem",
                  true,
                  ""},
        LaterCase{"HistoryOff", {"zonbel"}, IniOf("No", "off"), "", "", "", false, "off"},
        LaterCase{"CommandsTrue",
                  {"zonbel"},
                  IniOf("TRUE", std::nullopt),
                  "",
                  "",
                  "",
                  true,
                  std::nullopt},
        LaterCase{"CommandsFalse",
                  {"zonbel"},
                  IniOf("false", std::nullopt),
                  "",
                  "",
                  "",
                  false,
                  std::nullopt},
        LaterCase{
            "CommandsZero", {"zonbel"}, IniOf("0", std::nullopt), "", "", "", false, std::nullopt},
        LaterCase{"CommandsMalformed",
                  {"zonbel"},
                  IniOf("maybe", std::nullopt),
                  "",
                  "",
                  "",
                  false,
                  std::nullopt,
                  {kWarning}},
        LaterCase{"CommandsEmpty",
                  {"zonbel"},
                  IniOf("", std::nullopt),
                  "",
                  "",
                  "",
                  false,
                  std::nullopt,
                  {"zonbel.ini: MqttCommands= is neither yes nor no; the MQTT commands stay off"}},
        // The flag given, the file's word is not looked at, nor warned of.
        LaterCase{"MalformedButGiven",
                  {"zonbel", "--mqtt-commands"},
                  IniOf("maybe", std::nullopt),
                  "",
                  "",
                  "",
                  true,
                  std::nullopt}),
    test::PrintedName());

}  // namespace
}  // namespace zonbel
