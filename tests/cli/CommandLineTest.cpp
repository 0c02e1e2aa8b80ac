// The command line: what each form of it asks for, and what is refused.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace zonbel {
namespace {

using Action = CommandLine::Action;

// Builds the label that SCOPED_TRACE prints for a row. The space goes in front of a word only once
// the line holds something, so {"zonbel", "--headless"} gives "zonbel --headless" with no blank at
// either end. Words are not quoted: "--set=number=555 0100" is one argument but reads like two in
// the trace.
std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
  return line;
}

// The last two columns count only in rows that expect Run; elsewhere they are fillers. The row
// with --headless and --help says false although the option was given, because that value is not
// compared.
TEST(CommandLine, EachFormAndItsAction) {
  struct Case {
    std::vector<std::string> arguments;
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
    SCOPED_TRACE(Joined(c.arguments));
    // The text is streamed so that a row refused by mistake shows the parser's own reason beside
    // the two actions.
    EXPECT_EQ(line.action, c.action) << line.text;
    if (line.action != Action::Run) continue;
    EXPECT_EQ(line.options.headless, c.headless);
    EXPECT_EQ(line.options.configDir, c.configDir);
  }
}

// Only the first '=' after an option's name parts the name from its value: "--set=number=555 0100"
// yields "number=555 0100", inner '=' and blank kept. A bare "minutes=0" is accepted because a
// --set stands in the line; "rings=1" with no --set at all is refused.
TEST(CommandLine, TheSettingsCommandTakesRepeatedAndFollowingAssignments) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> set;
  } cases[] = {
      {{"zonbeld", "--set", "rings=1", "minutes=0"}, Action::Settings, {"rings=1", "minutes=0"}},
      {{"zonbel", "--set", "port=3", "--set=number=555 0100"},
       Action::Settings,
       {"port=3", "number=555 0100"}},
      {{"zonbeld", "--show-settings"}, Action::Settings, {}},
      {{"zonbeld", "rings=1"}, Action::Refuse, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    // The parser is told the kind apart from the words, so the row's first word picks it here. A
    // daemon row spelled other than "zonbeld" would be run as Desktop.
    CommandLine line = ParseCommandLine(
        c.arguments, c.arguments.front() == "zonbeld" ? ProgramKind::Daemon : ProgramKind::Desktop);
    EXPECT_EQ(line.action, c.action) << line.text;
    // Compared for the refused row too: the stray "rings=1" must not be left behind in the list.
    EXPECT_EQ(line.options.settingsToSet, c.set);
  }
}

// Headless comes from the program kind here, not from a word on the line. That is why --headless,
// which the desktop kind accepts, is refused as an option the daemon does not have.
TEST(CommandLine, TheWindowlessProgramIsAlwaysHeadlessAndHasNoHeadlessOption) {
  CommandLine plain = ParseCommandLine({"zonbeld", "--config-dir", "/x"}, ProgramKind::Daemon);
  EXPECT_EQ(plain.action, Action::Run);
  EXPECT_TRUE(plain.options.headless);
  EXPECT_EQ(plain.options.program, ProgramKind::Daemon);
  EXPECT_EQ(ParseCommandLine({"zonbeld", "--headless"}, ProgramKind::Daemon).action,
            Action::Refuse);
  std::string help = ParseCommandLine({"zonbeld", "--help"}, ProgramKind::Daemon).text;
  // With start position 0, rfind can match only at the very beginning, so a result of 0 means that
  // the help starts with this usage line. A plain find would search the whole text for it.
  EXPECT_EQ(help.rfind("Usage: zonbeld [options]", 0), 0u) << help;
  EXPECT_EQ(help.find("--headless"), std::string::npos);
}

// The version and the refusals are compared whole, while the help is checked by its beginning and
// a few fragments, so its wording may change. An unknown option is quoted without its dashes,
// 'bogus' for --bogus; a stray argument is quoted as it stands.
TEST(CommandLine, VersionHelpAndRefusalTexts) {
  EXPECT_EQ(ParseCommandLine({"zonbel", "--version"}).text, "zonbel 2.0");
  std::string help = ParseCommandLine({"zonbel", "--help"}).text;
  EXPECT_EQ(help.rfind("Usage: zonbel [options]", 0), 0u) << help;
  for (const char* named : {"--headless", "--config-dir <DIR>", "XDG_CONFIG_HOME", "--version"})
    EXPECT_NE(help.find(named), std::string::npos) << named;
  EXPECT_EQ(ParseCommandLine({"zonbel", "--bogus"}).text, "Unknown option 'bogus'.");
  EXPECT_EQ(ParseCommandLine({"zonbel", "COM2"}).text, "Unexpected argument 'COM2'.");
}

// What users see of a command line that is refused: each option is named as it was given (a
// beginning of a name is no name), a value missing or unexpected is told before an unknown
// option, and every letter of a bundle of short options that is none is named.
TEST(CommandLine, RefusalsNameWhatWasGiven) {
  // A single dash starts a bundle of one-letter options. "-headless" is read as h, e, a, d, l, e,
  // s, s; h is known and drops out, and the seven others are listed in order with their repeats.
  // The bare "-" is an argument, not an empty bundle, and after "--" even --help is one. Two or
  // more unknown options change the sentence to the plural form with a colon and no quotes.
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  } cases[] = {
      {{"zonbel", "--hel"}, "Unknown option 'hel'."},
      {{"zonbel", "--conf=/x"}, "Unknown option 'conf'."},
      {{"zonbel", "--head=1"}, "Unknown option 'head'."},
      {{"zonbel", "--on"}, "Unknown option 'on'."},
      {{"zonbel", "--bogus=1"}, "Unknown option 'bogus'."},
      {{"zonbel", "-x", "-y"}, "Unknown options: x, y."},
      {{"zonbel", "-headless"}, "Unknown options: e, a, d, l, e, s, s."},
      {{"zonbel", "--set"}, "Missing value after '--set'."},
      {{"zonbel", "--bogus", "--mqtt"}, "Missing value after '--mqtt'."},
      {{"zonbel", "--headless=1"}, "Unexpected value after '--headless'."},
      {{"zonbel", "--bogus", "--help=1"}, "Unexpected value after '--help'."},
      {{"zonbel", "-"}, "Unexpected argument '-'."},
      {{"zonbel", "--", "--help"}, "Unexpected argument '--help'."},
      {{"zonbel", "--show-settings", "rings=1"}, "Unexpected argument 'rings=1'."},
      {{"zonbel", "--config-dir=", "--headless"}, "--config-dir needs a folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::Refuse);
    EXPECT_EQ(line.text, c.text);
  }
}

// The words after --set, and those before it, are assignments too, in the order given (the last
// of two for one setting wins); after "--" even one that looks like an option is one.
TEST(CommandLine, AssignmentsKeepTheirOrderWhereverTheyStand) {
  // The parser only gathers the words; it neither merges nor checks them. Three values for rings
  // stay three entries, and "--x" passes although it has no '='. The last two rows differ in who
  // owns --headless: "--set=" already has its value, an empty one that still counts as an entry,
  // so --headless stays an option; a bare "--set" takes the next word whatever it looks like.
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> set;
  } cases[] = {
      {{"zonbel", "--set", "rings=1", "rings=2", "--set", "rings=3"},
       {"rings=1", "rings=2", "rings=3"}},
      {{"zonbel", "port=3", "--set", "rings=1"}, {"port=3", "rings=1"}},
      {{"zonbel", "--set", "rings=1", "--", "--x"}, {"rings=1", "--x"}},
      {{"zonbel", "--set=", "--headless"}, {""}},
      {{"zonbel", "--set", "--headless"}, {"--headless"}},  // a value may look like an option
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::Settings) << line.text;
    EXPECT_EQ(line.options.settingsToSet, c.set);
  }
}

// Each answer carries the program that read the command line, so that zonbeld's refusal says
// "zonbeld:" and "Try 'zonbeld --help'".
TEST(CommandLine, EveryAnswerNamesTheProgramThatReadIt) {
  // The vector type is spelled out because a range-for cannot deduce a type from nested braces.
  // The temporary lives until the loop ends, so the reference to each row stays valid.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"zonbeld", "--bogus"},
                                             {"zonbeld", "COM2"},
                                             {"zonbeld", "--config-dir="},
                                             {"zonbeld", "--help"},
                                             {"zonbeld", "--show-settings"}}) {
    SCOPED_TRACE(Joined(arguments));
    // The rows cover refusals, help and settings, so the program has to be set on those ways out
    // of the parser as well, not just on the way to Run.
    EXPECT_EQ(ParseCommandLine(arguments, ProgramKind::Daemon).options.program,
              ProgramKind::Daemon);
  }
}

// --calls takes its number as --calls=N or as the next word; without one, 20.
TEST(CommandLine, TheCallsListTakesACountUpToTheMost) {
  // A separate word is taken as the count only if it looks like one: in "--calls --json" and
  // "--calls --history" the next word keeps its own meaning and the default applies. Digits are
  // read as decimal, so "007" is 7 and not an octal number, and the upper limit itself, 100000, is
  // still accepted.
  struct Case {
    std::vector<std::string> arguments;
    int calls;
    bool json;
  } cases[] = {
      {{"zonbel", "--calls"}, kDefaultCalls, false},
      {{"zonbel", "--calls", "5"}, 5, false},
      {{"zonbel", "--calls=7", "--json"}, 7, true},
      {{"zonbel", "--json", "--calls", "100000"}, kMostCalls, true},
      {{"zonbel", "--calls", "007"}, 7, false},
      {{"zonbel", "--calls", "--json"}, kDefaultCalls, true},
      {{"zonbeld", "--calls", "--history", "/srv/calls.db"}, kDefaultCalls, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    CommandLine line = ParseCommandLine(
        c.arguments, c.arguments.front() == "zonbeld" ? ProgramKind::Daemon : ProgramKind::Desktop);
    EXPECT_EQ(line.action, Action::ShowCalls) << line.text;
    EXPECT_EQ(line.options.calls, c.calls);
    EXPECT_EQ(line.options.json, c.json);
  }
  // Help wins over the list, and --help is not swallowed as the count of --calls.
  EXPECT_EQ(ParseCommandLine({"zonbel", "--calls", "--help"}).action, Action::ShowHelp);
  // Zero means that no list was asked for. It cannot be confused with a count, since the smallest
  // one accepted is 1.
  EXPECT_EQ(ParseCommandLine({"zonbel"}).options.calls, 0);
}

TEST(CommandLine, TheNewOptionsRefuseWhatTheyCannotTake) {
  // The limits are written out here, not built from kMostCalls, so a change of that constant needs
  // this text and the rows around 100000 changed with it.
  const std::string range = "--calls takes a number of calls from 1 to 100000, not ";
  // The form decides which refusal appears. In "--calls=abc" the value belongs to --calls and
  // breaks the range rule, but in "--calls abc" the word is no number, so it is left over as a
  // stray argument. "0" and the twenty nines consist of digits and are therefore taken as counts
  // even as separate words; the nines do not fit in 64 bits and must be refused, not wrapped. The
  // clash with the settings options is found in either order.
  struct Case {
    std::vector<std::string> arguments;
    std::string text;
  } cases[] = {
      {{"zonbel", "--calls=0"}, range + "'0'."},
      {{"zonbel", "--calls", "0"}, range + "'0'."},
      {{"zonbel", "--calls=100001"}, range + "'100001'."},
      {{"zonbel", "--calls", "99999999999999999999"}, range + "'99999999999999999999'."},
      {{"zonbel", "--calls=abc"}, range + "'abc'."},
      {{"zonbel", "--calls="}, range + "''."},
      {{"zonbel", "--calls=-5"}, range + "'-5'."},
      {{"zonbel", "--calls=+5"}, range + "'+5'."},
      {{"zonbel", "--calls", "abc"}, "Unexpected argument 'abc'."},
      {{"zonbel", "--json"}, "--json goes only with --calls."},
      {{"zonbel", "--calls", "--set", "rings=1"},
       "--calls goes with neither --set nor --show-settings."},
      {{"zonbel", "--show-settings", "--calls"},
       "--calls goes with neither --set nor --show-settings."},
      {{"zonbel", "--mqtt-commands=yes"}, "Unexpected value after '--mqtt-commands'."},
      {{"zonbel", "--history"}, "Missing value after '--history'."},
      {{"zonbel", "--mqtt-c", "/x"}, "Unknown option 'mqtt-c'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.arguments));
    CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::Refuse);
    EXPECT_EQ(line.text, c.text);
  }
}

// Every option has its entry in both programs' help, and no option's line runs past 80
// columns.
TEST(CommandLine, TheHelpListsEveryOptionWithinTheWidth) {
  // The first word stays "zonbel" in both rounds; the kind alone selects the help.
  for (ProgramKind kind : {ProgramKind::Desktop, ProgramKind::Daemon}) {
    const std::string help = ParseCommandLine({"zonbel", "--help"}, kind).text;
    // The two blanks before and after each option tie the match to its entry in the list: a
    // mention inside a sentence does not pass, nor does an entry whose description is not set off
    // by at least two blanks.
    for (const char* named :
         {"  --config-dir <DIR>  ", "  --mqtt <URL>  ", "  --mqtt-ca <FILE>  ",
          "  --mqtt-cert <FILE>  ", "  --mqtt-key <FILE>  ", "  --mqtt-commands  ",
          "  --history <FILE>  ", "  --calls [N]  ", "  --json  ", "MqttCommands=", "History="})
      EXPECT_NE(help.find(named), std::string::npos) << named;
    std::size_t line = help.find("Options:\n");
    // Has to be an ASSERT: searching on from npos finds no line end, so the loop below would not
    // run once and the width check would pass without measuring.
    ASSERT_NE(line, std::string::npos);
    // Here line is where a row starts and end is its line break, so the difference is the length
    // without the break: a start at 100 and a break at 180 give 80, which still passes. Starting
    // at "Options:" leaves the usage text above unmeasured.
    for (std::size_t end; (end = help.find('\n', line)) != std::string::npos; line = end + 1)
      EXPECT_LE(end - line, 80u) << help.substr(line, end - line);
  }
}

}  // namespace
}  // namespace zonbel
