// Which file keeps the call history, and --calls finding it.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CallsMain.h"
#include "cli/HistoryPath.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

// A given path wins for either program, "off" in any letter case or an empty text turns the
// history off, and only the daemon falls back to the state folder. An empty result means no
// history is kept. From "/var/lib/zonbel:/var/lib/other" the first folder is taken, giving
// "/var/lib/zonbel/calls.db".
TEST(HistoryPath, FromWhatIsGivenElseTheWindowlessProgramsStateFolder) {
  const auto Daemon = ProgramKind::Daemon;
  const auto Desktop = ProgramKind::Desktop;
  struct Case {
    // nullopt is an option not given; "" is one given empty, which keeps the daemon from its
    // fallback.
    std::optional<std::string> history;
    ProgramKind kind;
    const char* stateDirectory;
    std::string path;
  } cases[] = {
      {std::nullopt, Daemon, "/var/lib/zonbel", "/var/lib/zonbel/calls.db"},
      {std::nullopt, Daemon, "/var/lib/zonbel/", "/var/lib/zonbel/calls.db"},
      {std::nullopt, Daemon, "/var/lib/zonbel:/var/lib/other", "/var/lib/zonbel/calls.db"},
      {std::nullopt, Daemon, "/", "/calls.db"},
      {std::nullopt, Daemon, nullptr, ""},
      {std::nullopt, Daemon, "", ""},
      {std::nullopt, Desktop, "/var/lib/zonbel", ""},  // with --headless too: asked for only
      {"/srv/calls.db", Desktop, nullptr, "/srv/calls.db"},
      {"/srv/calls.db", Daemon, "/var/lib/zonbel", "/srv/calls.db"},
      {"calls.db", Desktop, nullptr, "calls.db"},
      {"off", Daemon, "/var/lib/zonbel", ""},
      {"OFF", Desktop, nullptr, ""},
      {"", Daemon, "/var/lib/zonbel", ""},
      {"./off", Daemon, "/var/lib/zonbel", "./off"},  // a file named off
  };
  for (const Case& c : cases) {
    // The null check matters: a std::string must not be made from a null pointer.
    SCOPED_TRACE(c.history.value_or("(none)") + " " + (c.kind == Daemon ? "zonbeld " : "zonbel ") +
                 (c.stateDirectory ? c.stateDirectory : "(unset)"));
    OptInSettings optIns;
    optIns.history = c.history;
    EXPECT_EQ(HistoryPath(optIns, c.kind, c.stateDirectory), c.path);
  }
}

class ShowCallsTest : public ::testing::Test {
 protected:
  struct Asked {
    std::string path;
    int count = 0;
    bool json = false;
  };

  // Runs real parsing and path choice, but with a printer that only records its arguments, so no
  // history file has to exist. The check inside is EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  int show(const std::vector<std::string>& arguments, ProgramKind kind,
           const char* stateDirectory) {
    CommandLine command = ParseCommandLine(arguments, kind);
    EXPECT_EQ(command.action, CommandLine::Action::ShowCalls) << command.text;
    auto print = [this](const std::string& path, int count, bool json, std::ostream& o,
                        std::ostream&) {
      asked.push_back({path, count, json});
      o << "the calls\n";
      return 0;
    };
    return ShowCalls(command.options, folder, stateDirectory, print, out, err);
  }

  test::TempDir dir{"zonbel-calls"};
  // Declared after dir, whose path its initializer reads.
  ExePathParts folder{"", dir.path().string() + "/"};
  // Grows with each show() in a test, as out and err do, so the checks cover the runs in order.
  std::vector<Asked> asked;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(ShowCallsTest, TheHistoryGivenOrInTheStateFolderIsPrinted) {
  EXPECT_EQ(show({"zonbel", "--calls", "5", "--history", "/srv/calls.db"}, ProgramKind::Desktop,
                 "/var/lib/zonbel"),
            0);
  EXPECT_EQ(show({"zonbeld", "--calls", "--json"}, ProgramKind::Daemon, "/var/lib/zonbel"), 0);
  // ASSERT, since the lines below index both entries.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].path, "/srv/calls.db");
  EXPECT_EQ(asked[0].count, 5);
  EXPECT_FALSE(asked[0].json);
  EXPECT_EQ(asked[1].path, "/var/lib/zonbel/calls.db");
  // "--json" right after "--calls" is not taken for its count, so the default stands.
  EXPECT_EQ(asked[1].count, kDefaultCalls);
  EXPECT_TRUE(asked[1].json);
  EXPECT_EQ(out.str(), "the calls\nthe calls\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(ShowCallsTest, WithoutAHistoryItSaysSoAndEndsWithOne) {
  // The desktop program gets a state folder here and still does not use it.
  EXPECT_EQ(show({"zonbel", "--calls"}, ProgramKind::Desktop, "/var/lib/zonbel"), 1);
  EXPECT_EQ(show({"zonbeld", "--calls", "--history", "off"}, ProgramKind::Daemon, "/var/lib/z"), 1);
  EXPECT_TRUE(asked.empty());
  const std::string why =
      ": no call history is kept: give --history FILE, or History=FILE in zonbel.ini\n";
  EXPECT_EQ(err.str(), "zonbel" + why + "zonbeld" + why);
}

}  // namespace
}  // namespace zonbel
