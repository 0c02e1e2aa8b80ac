// The call history on real SQLite files in a fresh folder: how each call ends, what a row
// holds, the file across a restart, a damaged file, the retention rule and --calls' output
// while another connection writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "notify/CallHistory.h"
#include "notify/CallHistoryPrint.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

constexpr const char* kChristmas = "2026-12-25T14:05:00+01:00";
// The same moment as kChristmas: 14:05 at +01:00 is 13:05 UTC, which is 47100 seconds into that
// UTC day.
constexpr std::int64_t kChristmasUnix = 1798203900;

// An event without a caller. The default time suits tests where only the order of events matters.
NotifyEvent Ev(const char* id, int rings = 0, std::string time = kChristmas) {
  NotifyEvent event;
  event.id = id;
  event.rings = rings;
  event.time = std::move(time);
  return event;
}

// Carries kChristmas as its time even inside a call that began at another hour; the row's start
// comes from the event that opened the call, so this does no harm.
NotifyEvent Caller(std::string number, std::string name, int rings = 1) {
  NotifyEvent event = Ev("caller", rings);
  event.callerNumber = std::move(number);
  event.callerName = std::move(name);
  return event;
}

// A row of the calls table without its id. The defaulted == lets a test compare whole lists of
// rows at once.
struct Stored {
  std::string startTime;
  std::int64_t startUnix;
  std::string number, name;
  int rings;
  std::string ending;
  bool operator==(const Stored&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stored& s) {
  return out << s.startTime << " " << s.startUnix << " " << s.number << " " << s.name << " "
             << s.rings << " " << s.ending;
}

// A connection of the test's own: what another program sees in the file.
class Db {
 public:
  // sqlite3_open creates a missing file once something is written, which the "newer" case below
  // relies on.
  explicit Db(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  ~Db() { sqlite3_close(db_); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  // Returns SQLite's result code, so a test can assert that it really got a lock.
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // First column of the first row as text, or an empty string when the query fails or finds
  // nothing.
  std::string value(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string got;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      got = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return got;
  }
  // Rows come in order of id, the order of writing, not of start time. A query that cannot be
  // prepared gives an empty list.
  std::vector<Stored> calls() {
    std::vector<Stored> rows;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_,
                       "SELECT start_time, start_unix, number, name, rings, ending FROM calls "
                       "ORDER BY id",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      // Copies the text at once: SQLite's pointer holds only until the next step or the finalize.
      auto text = [&](int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
      };
      rows.push_back({text(0), sqlite3_column_int64(statement, 1), text(2), text(3),
                      sqlite3_column_int(statement, 4), text(5)});
    }
    sqlite3_finalize(statement);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

class CallHistoryTest : public ::testing::Test {
 protected:
  // What the history reports lands in told, through a captured this, so a history must not outlive
  // the fixture.
  std::unique_ptr<CallHistory> open(CallHistoryLimits limits = {}) {
    return CallHistory::Open(path, {[this](const std::string& line) { told.push_back(line); }},
                             limits);
  }
  // Opens a fresh connection for each look, so it sees just what the history has committed, and
  // holds no lock afterwards.
  std::vector<Stored> stored() { return Db(path).calls(); }
  void feed(CallHistory& history, const std::vector<NotifyEvent>& events) {
    for (const NotifyEvent& event : events) history.eventHappened(event);
  }
  // One whole call that was paged, starting at `time`.
  std::vector<NotifyEvent> pagedCall(const std::string& time) {
    return {Ev("ring", 1, time), Ev("countdown", 1, time), Ev("dialed", 1, time),
            Ev("call-ended", 1, time)};
  }
  // Joins both streams, so an exact comparison also proves that nothing unexpected came out on the
  // other one.
  std::string print(int count, bool json, int* exit = nullptr) {
    std::ostringstream out, err;
    int code = PrintCalls(path, count, json, out, err);
    if (exit) *exit = code;
    return out.str() + err.str();
  }

  TempDir dir;
  // Must stay below dir: members are initialised in the order they are declared, and this one asks
  // dir for its path.
  std::string path = (dir.path() / "calls.db").string();
  std::vector<std::string> told;
};

// clang-format off
struct EndingCase {
  const char* name;
  std::vector<NotifyEvent> events;
  std::vector<std::pair<std::string, int>> rows;  // ending and rings of each row written
};
// clang-format on

std::ostream& operator<<(std::ostream& out, const EndingCase& c) { return out << c.name; }

class CallHistoryEnding : public CallHistoryTest,
                          public ::testing::WithParamInterface<EndingCase> {};

// The rows are read while the history is still open, so each must be written by the event that
// ends the call and not by closing the file.
TEST_P(CallHistoryEnding, IsWrittenWhenTheCallIsOver) {
  auto history = open();
  ASSERT_TRUE(history);
  feed(*history, GetParam().events);
  std::vector<std::pair<std::string, int>> rows;
  for (const Stored& row : stored()) rows.emplace_back(row.ending, row.rings);
  EXPECT_EQ(rows, GetParam().rows);
  EXPECT_TRUE(told.empty());
}

// A failed dial marks the call for good: busy, no-dialtone or modem-error followed by a page that
// succeeds gives "busy-then-paged". Losing the modem after "dialed" ends the call as
// "page-failed", while losing it during the countdown leaves the call open. A ring count that
// falls back to 1 opens a new call, so rings 1, 2, 1 and a hang-up give two rows, with 2 rings and
// 1. A call may also open with "caller" before any ring, as in Ignored.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CallHistoryEnding,
    ::testing::Values(
        EndingCase{"Paged",
                   {Ev("ring", 1), Caller("2220002222", "Modem B"), Ev("ring", 2),
                    Ev("countdown", 2), Ev("dialed", 2), Ev("call-ended", 2)},
                   {{"paged", 2}}},
        EndingCase{"BusyThenPaged",
                   {Ev("ring", 1), Ev("countdown", 1), Ev("dialed", 1), Ev("busy", 1),
                    Ev("dialed", 1), Ev("call-ended", 1)},
                   {{"busy-then-paged", 1}}},
        EndingCase{"NoDialToneThenPaged",
                   {Ev("ring", 1), Ev("countdown", 1), Ev("dialed", 1), Ev("no-dialtone", 1),
                    Ev("dialed", 1), Ev("modem-error", 1), Ev("dialed", 1), Ev("call-ended", 1)},
                   {{"busy-then-paged", 1}}},
        EndingCase{"RingsDuringTheCountdownCount",
                   {Ev("ring", 1), Ev("ring", 2), Ev("countdown", 2), Ev("ring", 3), Ev("ring", 4),
                    Ev("dialed", 4), Ev("call-ended", 4)},
                   {{"paged", 4}}},
        EndingCase{"PagedAtOnce",
                   {Ev("ring", 1), Ev("page-now", 1), Ev("dialed", 1), Ev("call-ended", 1)},
                   {{"paged", 1}}},
        EndingCase{"HungUp", {Ev("ring", 1), Ev("ring", 2), Ev("hung-up", 2)}, {{"hung-up", 2}}},
        EndingCase{
            "Ignored", {Caller("2220002222", "Modem B", 0), Ev("ignored")}, {{"ignored", 0}}},
        EndingCase{
            "Aborted", {Ev("ring", 1), Ev("countdown", 1), Ev("aborted", 1)}, {{"aborted", 1}}},
        EndingCase{"ModemLostWhileDialling",
                   {Ev("ring", 1), Ev("countdown", 1), Ev("dialed", 1), Ev("modem-lost", 1)},
                   {{"page-failed", 1}}},
        // The countdown runs on without the modem; the page is dialled once it is back.
        EndingCase{"HeldUntilTheModemReturned",
                   {Ev("ring", 1), Ev("countdown", 1), Ev("modem-lost", 1), Ev("page-held", 1),
                    Ev("modem-back", 1), Ev("dialed", 1), Ev("call-ended", 1)},
                   {{"paged", 1}}},
        // A first ring while an untriggered call is open: that call's end was never told.
        EndingCase{"ANewCallEndsOneNeverTold",
                   {Ev("ring", 1), Ev("ring", 2), Ev("ring", 1), Ev("hung-up", 1)},
                   {{"hung-up", 2}, {"hung-up", 1}}},
        // Events outside a call start none.
        EndingCase{"NoCall",
                   {Ev("started"), Ev("dialed"), Ev("call-ended"), Ev("modem-lost"), Ev("hung-up")},
                   {}},
        EndingCase{"TwoCalls",
                   {Ev("ring", 1), Ev("hung-up", 1), Ev("ring", 1), Ev("countdown", 1),
                    Ev("dialed", 1), Ev("call-ended", 1)},
                   {{"hung-up", 1}, {"paged", 1}}}),
    PrintedName());

// The program's end: a page under way never ended, a call still ringing had no end.
TEST_F(CallHistoryTest, TheProgramsEndWritesAPageUnderWayAsFailed) {
  // The history is a temporary, destroyed at the end of this statement; that stands in for the
  // program's end.
  feed(*open(), {Ev("ring", 1), Ev("countdown", 1), Ev("modem-lost", 1), Ev("page-held", 1)});
  feed(*open(), {Ev("ring", 1), Ev("ring", 2)});
  std::vector<Stored> rows = stored();
  // Only the first run leaves a row. The second call had rung twice without a countdown, so no
  // page was under way.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].ending, "page-failed");
}

TEST_F(CallHistoryTest, ARowHoldsTheStartTheCallerAsSentAndNoTextBecomesSql) {
  auto history = open();
  // The quote marks and the bracket would close a string pasted into an SQL statement; the name
  // has to come back unchanged, its non-ASCII letter included.
  const std::string name = "Zoë O'Brien\"); DROP TABLE calls; --";
  // The second ring's time, "later", must not show up in the row: the start stays that of the
  // first ring, while the ring count moves on to 2.
  feed(*history,
       {Ev("ring", 1), Caller("2220002222", name, 1), Ev("ring", 2, "later"), Ev("hung-up", 2)});
  // A negative offset with half an hour in it: 08:00 at -04:30 is 12:30 UTC, which gives the
  // 1780317000 expected below.
  feed(*history, {Ev("ring", 1, "2026-06-01T08:00:00-04:30"), Ev("hung-up", 1)});
  // A time that cannot be parsed is kept as its text, with 0 as start_unix, and the call is still
  // written.
  feed(*history, {Ev("ring", 1, "not a time"), Ev("hung-up", 1)});
  EXPECT_EQ(stored(),
            (std::vector<Stored>{{kChristmas, kChristmasUnix, "2220002222", name, 2, "hung-up"},
                                 {"2026-06-01T08:00:00-04:30", 1780317000, "", "", 1, "hung-up"},
                                 {"not a time", 0, "", "", 1, "hung-up"}}));
}

TEST_F(CallHistoryTest, TheFileIsInWalModeWithItsSchemaVersion) {
  // The history is closed again before the checks, so both values are read from the file itself
  // and not from a live connection.
  open();
  Db db(path);
  EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.value("PRAGMA user_version"), std::to_string(kCallHistorySchema));
}

TEST_F(CallHistoryTest, CallsStayAcrossARestart) {
  // Each of the first two histories is gone at the end of its statement, so the next one opens a
  // file that already holds calls.
  feed(*open(), pagedCall("2026-12-25T14:05:00+01:00"));
  feed(*open(), pagedCall("2026-12-25T15:05:00+01:00"));
  auto third = open();
  feed(*third, pagedCall("2026-12-25T16:05:00+01:00"));
  std::vector<Stored> rows = stored();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].startTime, "2026-12-25T14:05:00+01:00");
  EXPECT_EQ(rows[2].startTime, "2026-12-25T16:05:00+01:00");
  EXPECT_TRUE(told.empty());
}

// contents doubles as a switch: "dir" and "newer" pick a set-up by name in the test, and other
// text becomes the bytes of the file. told is a fragment that the one message must hold.
struct UnusableCase {
  const char* name;
  std::string contents;  // written to the file first; "dir" makes the path a missing folder's
  const char* told;
};

std::ostream& operator<<(std::ostream& out, const UnusableCase& c) { return out << c.name; }

class CallHistoryUnusable : public CallHistoryTest,
                            public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(CallHistoryUnusable, IsToldOnceAndLeftAsItWas) {
  const UnusableCase& c = GetParam();
  if (c.contents == "dir") {
    path = (dir.path() / "missing" / "calls.db").string();
  } else if (c.contents == "newer") {
    // Makes a valid, otherwise empty database whose schema number is above the program's own; the
    // temporary connection closes before the history opens the file.
    Db(path).exec("PRAGMA user_version = 99");
  } else {
    std::ofstream(path, std::ios::binary) << c.contents;
  }
  // Taken after the set-up and before open(), so a change in size would show that the refused file
  // was written to. file_size throws for a missing file, hence the check.
  const auto before = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
  EXPECT_EQ(open(), nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("zonbel: call history " + path + " "), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("; calls are not kept"), std::string::npos) << told[0];
  if (c.contents != "dir") {
    EXPECT_EQ(std::filesystem::file_size(path), before);
  }
}

// The damaged header gives its length, 16, because the string would otherwise stop before the NUL
// that belongs to SQLite's magic text. With 4080 more bytes the file is 4096 long and starts like
// a database, so it fails later than plain garbage does, with another message.
INSTANTIATE_TEST_SUITE_P(
    Files, CallHistoryUnusable,
    ::testing::Values(UnusableCase{"Garbage", std::string(5000, '\x5a') + "garbage bytes",
                                   "not a database"},
                      UnusableCase{"ADamagedHeader",
                                   std::string("SQLite format 3\0", 16) + std::string(4080, '\xff'),
                                   "cannot be opened"},
                      UnusableCase{"InAMissingFolder", "dir", "cannot be opened"},
                      UnusableCase{"OfANewerSchema", "newer", "newer Zonbel (schema 99)"}),
    PrintedName());

// A writer that does not wait: another program's lock makes a write fail at once, told once,
// and the history goes on once the lock is gone.
TEST_F(CallHistoryTest, AFileLockedByAnotherProgramIsToldOnceAndNeverWaitedFor) {
  // Opened before the lock is taken, so that the writes are what fails and not the opening.
  auto history = open();
  Db other(path);
  // IMMEDIATE takes the write lock now; a plain BEGIN would wait for the first write and leave the
  // history free to go on.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
  // Three calls fail to be written, yet told holds one message.
  for (int i = 0; i < 3; ++i) feed(*history, pagedCall(kChristmas));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("could not be written (database is locked); calls may be missing"),
            std::string::npos)
      << told[0];
  other.exec("ROLLBACK");
  feed(*history, pagedCall(kChristmas));
  EXPECT_TRUE(history->working());
  // Four calls were fed and one is stored: the three that met the lock are lost, not kept for a
  // later try.
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(told.size(), 1u);
}

// As the cases show, limits holds the number of calls to keep, their greatest age, and how many
// writes pass between two clean-ups. rowsAfterEach needs one entry for each start.
struct RetentionCase {
  const char* name;
  CallHistoryLimits limits;
  std::vector<int> startMinutes;  // each call's start, minutes after the first
  std::vector<std::size_t> rowsAfterEach;
};

std::ostream& operator<<(std::ostream& out, const RetentionCase& c) { return out << c.name; }

class CallHistoryRetention : public CallHistoryTest,
                             public ::testing::WithParamInterface<RetentionCase> {};

TEST_P(CallHistoryRetention, KeepsTheNewestCallsOfTheLastSpan) {
  const RetentionCase& c = GetParam();
  auto history = open(c.limits);
  std::vector<std::size_t> rows;
  for (int minutes : c.startMinutes) {
    // Written out in UTC with a Z, unlike kChristmas with its offset: 121 minutes after the first
    // call gives 2026-12-25T15:06:00Z.
    std::time_t start = kChristmasUnix + minutes * 60;
    std::tm utc{};
    ::gmtime_r(&start, &utc);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);
    feed(*history, pagedCall(time));
    // Counted after each call, not just at the end, so the write at which old rows go is pinned
    // down too.
    rows.push_back(stored().size());
  }
  EXPECT_EQ(rows, c.rowsAfterEach);
  // What is left is always the newest.
  EXPECT_EQ(UnixTimeOf(stored().back().startTime), kChristmasUnix + c.startMinutes.back() * 60);
}

using std::chrono::hours;
// Age: at minute 60 the first call is exactly an hour old and stays, giving 3 rows; at 121 even
// the call of minute 60 is 61 minutes old, so 1 is left. EveryThirdWrite keeps 2 but cleans up on
// the third and sixth writes only, so the count climbs to 4 before it falls back to 2.
// TheLessOfBoth: at minute 70 the count rule alone would keep 3, but the call of minute 3 is 67
// minutes old, so only the new one stays.
INSTANTIATE_TEST_SUITE_P(
    Limits, CallHistoryRetention,
    ::testing::Values(
        RetentionCase{"MostCalls", {3, hours(24), 1}, {0, 1, 2, 3, 4}, {1, 2, 3, 3, 3}},
        RetentionCase{"Age", {100, hours(1), 1}, {0, 30, 60, 121}, {1, 2, 3, 1}},
        RetentionCase{"EveryThirdWrite", {2, hours(24), 3}, {0, 1, 2, 3, 4, 5}, {1, 2, 2, 3, 4, 2}},
        // Of the two rules, the one that keeps fewer.
        RetentionCase{"TheLessOfBoth", {3, hours(1), 1}, {0, 1, 2, 3, 70}, {1, 2, 3, 3, 1}}),
    PrintedName());

class CallHistoryPrinted : public CallHistoryTest {
 protected:
  // Three finished calls, then a row that stays uncommitted through the test. It starts later than
  // the others, so a printer that saw it would show it last, and one that needed the write lock
  // would fail.
  void SetUp() override {
    auto history = open();
    feed(*history, {Ev("ring", 1, "2026-12-25T14:05:00+01:00"), Caller("2220002222", "Zoë"),
                    Ev("hung-up", 1)});
    feed(*history, {Ev("ring", 1, "2026-12-25T15:05:00+01:00"), Ev("ring", 2), Ev("countdown", 2),
                    Ev("dialed", 2), Ev("call-ended", 2)});
    feed(*history, {Ev("ring", 1, "2026-12-25T16:05:00+01:00"), Caller("5550100", "Esc\x1b[2J"),
                    Ev("ignored")});
    // Another connection writes meanwhile: its row is not committed yet.
    ASSERT_EQ(writer.exec("BEGIN IMMEDIATE; INSERT INTO calls (start_time, start_unix, number, "
                          "name, rings, ending) VALUES ('x', 1798300000, '', '', 1, 'paged')"),
              SQLITE_OK);
  }
  // Ends the open transaction, so the extra row is never committed.
  void TearDown() override { writer.exec("ROLLBACK"); }
  Db writer{path};
};

TEST_F(CallHistoryPrinted, TheLastCallsAsATableNewestLast) {
  // Starts at -1, so the 0 checked below must have come from PrintCalls.
  int exit = -1;
  // Asking for 2 of 3 calls drops the oldest. The columns fit the rows shown: NUMBER is narrower
  // here than in the full table, where a ten-digit number widens it. The escape character in the
  // name is printed as "?", so it cannot steer a terminal.
  EXPECT_EQ(print(2, false, &exit),
            "START                      NUMBER   NAME     RINGS  ENDING\n"
            "2026-12-25T15:05:00+01:00                    2      paged\n"
            "2026-12-25T16:05:00+01:00  5550100  Esc?[2J  1      ignored\n");
  EXPECT_EQ(exit, 0);
  // A name's characters count once each, however many bytes they take.
  EXPECT_EQ(print(10, false),
            "START                      NUMBER      NAME     RINGS  ENDING\n"
            "2026-12-25T14:05:00+01:00  2220002222  Zoë      1      hung-up\n"
            "2026-12-25T15:05:00+01:00                       2      paged\n"
            "2026-12-25T16:05:00+01:00  5550100     Esc?[2J  1      ignored\n");
}

TEST_F(CallHistoryPrinted, TheLastCallsAsOneJsonObjectALine) {
  int exit = -1;
  std::istringstream lines(print(10, true, &exit));
  EXPECT_EQ(exit, 0);
  std::vector<nlohmann::json> calls;
  // parse throws on a line that is not JSON, so a stray message on either stream would fail the
  // test as well.
  for (std::string line; std::getline(lines, line);) calls.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], nlohmann::json::parse(R"({"start": "2026-12-25T14:05:00+01:00",
      "start_unix": 1798203900, "number": "2220002222", "name": "Zoë", "rings": 1,
      "ending": "hung-up"})"));
  EXPECT_EQ(calls[1]["ending"], "paged");
  // The table replaces the escape character, but JSON can escape it, so here the name comes back
  // exactly as it was sent.
  EXPECT_EQ(calls[2]["name"], "Esc\x1b[2J");
}

TEST_F(CallHistoryTest, PrintingFailsWithAReason) {
  struct Case {
    int count;
    const char* file;  // nullptr: none
    const char* reason;
  };
  // The last case has no file either, yet the reason is the count: a bad count is refused before
  // the file matters.
  for (const Case& c : {Case{5, nullptr, "cannot be read: unable to open database file"},
                        Case{5, "garbage", "cannot be read: file is not a database"},
                        Case{0, nullptr, "the number of calls to show must be 1 or more"}}) {
    // Clears what the case before left; remove does not mind a file that is not there.
    std::filesystem::remove(path);
    if (c.file) std::ofstream(path) << std::string(4096, 'g');
    int exit = -1;
    // The whole output is compared, so a failure prints its one line and no table heading.
    EXPECT_EQ(print(c.count, false, &exit),
              "zonbel: call history " + path + ": " + c.reason + "\n");
    EXPECT_EQ(exit, 1);
  }
}

}  // namespace
}  // namespace zonbel::test
