// callers.conf: which line decides a call, and what a line that makes no sense does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "settings/CallersList.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

// Parses callers.conf texts and checks which rule a call gets from them. Number and Withheld build
// the callers, ParseCallersList turns a text into a list and its problems, and the list's decide
// gives the action and name of the first line that matches, or nothing. The text below serves the
// table of cases, so its lines and their order are part of what is expected. The last test takes
// the same path from a file on disk, where the file's mode counts too.
constexpr const char* kList =
    "# who            what    name\n"
    "5551230000       ignore  Sales Robot\n"
    "555-999*         now     Mum\n"
    "555999-1234      page    Mum's office\n"  // a later line the prefix above shadows
    "(212)555-0100    page\n"
    "private          ignore\n"
    "OUT-OF-AREA      Now     Far Away   \n"
    "\n"
    "   # an indented comment\n"
    "unknown          ignore  Nobody Said # and a comment after the name\n"
    "1*               page    Ones\n";

// Leaves the withheld mark at its default. Number("", "Modem B") gives a caller with a name and no
// number, which must not match the "unknown" line.
CallerId Number(const std::string& number, const std::string& name = "") {
  CallerId caller;
  caller.number = number;
  caller.name = name;
  return caller;
}

// Sets the text as number and name besides the mark, so the number field is filled but holds no
// digits. From here on a bare Withheld in this namespace means this function; before "::" only
// types and namespaces are looked up, so Withheld::Private still finds the enum.
CallerId Withheld(Withheld withheld, const std::string& text) {
  CallerId caller;
  caller.number = caller.name = text;
  caller.withheld = withheld;
  return caller;
}

TEST(CallersList, TheFirstLineThatMatchesDecides) {
  struct Case {
    const char* what;
    CallerId caller;
    std::optional<CallerRule> rule;
  } cases[] = {
      {"a number as written", Number("5551230000"),
       CallerRule{CallerAction::Ignore, "Sales Robot"}},
      {"its digits with punctuation", Number("555-123-0000"),
       CallerRule{CallerAction::Ignore, "Sales Robot"}},
      {"a number with a name sent", Number("5551230000", "ACME"),
       CallerRule{CallerAction::Ignore, "Sales Robot"}},
      {"a longer number is another", Number("55512300001"), std::nullopt},
      {"a prefix", Number("5559990000"), CallerRule{CallerAction::Now, "Mum"}},
      {"the prefix itself", Number("555999"), CallerRule{CallerAction::Now, "Mum"}},
      {"the prefix shadows a later line", Number("5559991234"),
       CallerRule{CallerAction::Now, "Mum"}},
      {"a number written with brackets", Number("2125550100"), CallerRule{CallerAction::Page, ""}},
      {"private", Withheld(Withheld::Private, "Private"), CallerRule{CallerAction::Ignore, ""}},
      {"out of area, its word in capitals, its action too",
       Withheld(Withheld::OutOfArea, "Out Of Area"), CallerRule{CallerAction::Now, "Far Away"}},
      {"no caller ID at all", CallerId{}, CallerRule{CallerAction::Ignore, "Nobody Said"}},
      {"a name only is not unknown", Number("", "Modem B"), std::nullopt},
      {"the last line", Number("18005550000"), CallerRule{CallerAction::Page, "Ones"}},
      {"no line", Number("4445556666"), std::nullopt},
  };
  CallersListRead read = ParseCallersList(kList);
  // front() is evaluated only when the check fails, so it is not called on an empty vector.
  EXPECT_TRUE(read.problems.empty()) << read.problems.front();
  EXPECT_FALSE(read.list.empty());
  for (const Case& c : cases) {
    std::optional<CallerRule> rule = read.list.decide(c.caller);
    EXPECT_EQ(rule.has_value(), c.rule.has_value()) << c.what;
    // The fields are compared only when both sides hold a rule; a rule on one side only has
    // already failed the check above.
    if (rule && c.rule) {
      EXPECT_EQ(rule->action, c.rule->action) << c.what;
      EXPECT_EQ(rule->name, c.rule->name) << c.what;
    }
  }
}

// Each line that makes no sense is told once with its number and skipped; the rest hold.
TEST(CallersList, AMalformedLineIsToldAndSkipped) {
  CallersListRead read = ParseCallersList(
      "5551230000\n"
      "5551230000 block\n"
      "robot ignore\n"
      "* ignore\n"
      "private\r\n"
      "5551230000 now Right\n"
      "- page\n");
  EXPECT_EQ(read.problems,
            (std::vector<std::string>{
                "callers.conf line 1: no action after \"5551230000\"; the actions are page, "
                "ignore and now",
                "callers.conf line 2: \"block\" is no action; the actions are page, ignore and now",
                "callers.conf line 3: \"robot\" is no number, prefix*, private, out-of-area or "
                "unknown",
                "callers.conf line 4: \"*\" is no number, prefix*, private, out-of-area or unknown",
                "callers.conf line 5: no action after \"private\"; the actions are page, ignore "
                "and now",
                "callers.conf line 7: \"-\" is no number, prefix*, private, out-of-area or unknown",
            }));
  std::optional<CallerRule> rule = read.list.decide(Number("5551230000"));
  ASSERT_TRUE(rule);
  EXPECT_EQ(*rule, (CallerRule{CallerAction::Now, "Right"}));
  EXPECT_EQ(read.list.decide(Withheld(Withheld::Private, "Private")), std::nullopt);
}

TEST(CallersList, NothingButCommentsAndBlankLinesIsAnEmptyList) {
  // The last line starts with a tab and has no newline at its end; both must still read as a
  // comment.
  CallersListRead read = ParseCallersList("# nothing yet\n\n   \n\t# still nothing");
  EXPECT_TRUE(read.list.empty());
  EXPECT_TRUE(read.problems.empty());
  EXPECT_EQ(read.list.decide(Number("5551230000")), std::nullopt);
}

// From the settings folder: missing is no problem, refused is one, and the file is read.
TEST(CallersList, IsReadFromTheSettingsFolderUnderTheTrustRule) {
  test::TempDir tempDir("zonbel-callers");
  // No program is made at this path; it only tells the reader which folder to look in.
  const ExePathParts folder = SplitExePath((tempDir.path() / "zonbel").string());
  CallersListRead missing = ReadCallersList(folder);
  EXPECT_TRUE(missing.list.empty());
  EXPECT_TRUE(missing.problems.empty());

  const std::string path = (tempDir.path() / "callers.conf").string();
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before it
  // is read.
  std::ofstream(path) << "private ignore\nwho knows\n";
  CallersListRead read = ReadCallersList(folder);
  EXPECT_EQ(read.list.decide(Withheld(Withheld::Private, "Private")),
            (CallerRule{CallerAction::Ignore, ""}));
  // "who knows" is the one problem, and the good line before it still decides.
  EXPECT_EQ(read.problems.size(), 1u);

  ::chmod(path.c_str(), 0666);
  CallersListRead refused = ReadCallersList(folder);
  EXPECT_TRUE(refused.list.empty());
  // The refusal is the only message: "who knows" is not told again, and the rule for private calls
  // is gone with the rest of the file.
  EXPECT_EQ(refused.problems, std::vector<std::string>{"callers.conf refused (ignored): " + path +
                                                       " may be written by others"});
}

}  // namespace
}  // namespace zonbel
