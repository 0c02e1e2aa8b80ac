/*
 * Turns the watch's events into rows of an SQLite table, one for each finished call. Opening goes
 * in a fixed order: the file, its journal mode, its schema, then the prepared statements; a
 * failure at any of these steps yields no object. After that an event goes to the tracker, and a
 * record it hands back is written at once, with old rows deleted at intervals. A null db_ is the
 * shared sign that the history has stopped: failed() brings it about through close(), and write()
 * checks it first.
 */
#include "notify/CallHistory.h"

#include <sqlite3.h>

#include <utility>

namespace zonbel {

namespace {

// clang-format off
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS calls ("
    "  id INTEGER PRIMARY KEY,"
    "  start_time TEXT NOT NULL,"
    "  start_unix INTEGER NOT NULL,"
    "  number TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  rings INTEGER NOT NULL,"
    "  ending TEXT NOT NULL CHECK (ending IN ('paged', 'busy-then-paged', 'hung-up',"
    "                                         'ignored', 'aborted', 'page-failed')));"
    "CREATE INDEX IF NOT EXISTS calls_by_start ON calls (start_unix);";
constexpr const char* kInsert =
    "INSERT INTO calls (start_time, start_unix, number, name, rings, ending)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// Older than the cut-off, or beyond the most kept: the ids grow with every row written.
constexpr const char* kPrune =
    "DELETE FROM calls WHERE start_unix < ?1"
    " OR id <= (SELECT max(id) FROM calls) - ?2";
// clang-format on

bool Damaged(int code) {
  // An extended result code keeps its primary code in the low byte: 267, a kind of SQLITE_CORRUPT,
  // gives 267 & 0xff = 11, which is SQLITE_CORRUPT itself.
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

}  // namespace

std::unique_ptr<CallHistory> CallHistory::Open(const std::string& path, CallHistoryOutputs outputs,
                                               CallHistoryLimits limits) {
  std::unique_ptr<CallHistory> history(new CallHistory(path, std::move(outputs), limits));
  if (!history->open()) return nullptr;
  return history;
}

CallHistory::CallHistory(std::string path, CallHistoryOutputs outputs, CallHistoryLimits limits)
    : path_(std::move(path)), out_(std::move(outputs)), limits_(limits) {}

CallHistory::~CallHistory() {
  // The last record must be written before close(), because write() refuses once db_ is null.
  if (std::optional<CallRecord> last = tracker_.finish()) write(*last);
  close();
}

bool CallHistory::open() {
  int code =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    failed(code, "cannot be opened", true);
    return false;
  }
  // The first statement reads the file: a file that is no database fails here.
  code = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                      nullptr);
  if (code != SQLITE_OK) {
    failed(code, "cannot be opened", true);
    return false;
  }
  // The schema comes first: SQLite cannot prepare an INSERT into a table that does not exist yet.
  return ensureSchema() && prepare();
}

bool CallHistory::ensureSchema() {
  sqlite3_stmt* version = nullptr;
  int code = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &version, nullptr);
  int schema = -1;
  if (code == SQLITE_OK && (code = sqlite3_step(version)) == SQLITE_ROW) {
    schema = sqlite3_column_int(version, 0);
    code = SQLITE_OK;
  }
  sqlite3_finalize(version);
  if (code != SQLITE_OK) {
    failed(code, "cannot be read", true);
    return false;
  }
  if (schema > kCallHistorySchema) {
    failed(SQLITE_OK, "was written by a newer Zonbel (schema " + std::to_string(schema) + ")",
           true);
    return false;
  }
  if (schema == kCallHistorySchema) return true;
  // A new file has user_version 0 and lands here. Tables and version are set in one transaction,
  // so a kill halfway cannot leave the one without the other.
  const std::string create = std::string("BEGIN; ") + kCreateSchema +
                             " PRAGMA user_version = " + std::to_string(kCallHistorySchema) +
                             "; COMMIT;";
  code = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    failed(code, "cannot be made a call history", true);
    return false;
  }
  return true;
}

bool CallHistory::prepare() {
  int code = sqlite3_prepare_v3(db_, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
  if (code == SQLITE_OK)
    code = sqlite3_prepare_v3(db_, kPrune, -1, SQLITE_PREPARE_PERSISTENT, &pruneOld_, nullptr);
  if (code == SQLITE_OK) return true;
  failed(code, "cannot be used", true);
  return false;
}

void CallHistory::eventHappened(const NotifyEvent& event) {
  if (std::optional<CallRecord> over = tracker_.eventHappened(event)) write(*over);
}

bool CallHistory::write(const CallRecord& record) {
  if (!db_) return false;
  sqlite3_reset(insert_);
  BindText(insert_, 1, record.startTime);
  sqlite3_bind_int64(insert_, 2, record.startUnix);
  BindText(insert_, 3, record.number);
  BindText(insert_, 4, record.name);
  sqlite3_bind_int(insert_, 5, record.rings);
  // SQLITE_STATIC makes no copy, which is enough here because CallEndingName returns string
  // literals; the record's own strings go through BindText and are copied.
  sqlite3_bind_text(insert_, 6, CallEndingName(record.ending), -1, SQLITE_STATIC);
  const int code = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  if (code != SQLITE_DONE) {
    failed(code, "could not be written", Damaged(code));
    return false;
  }
  // With the default of 100, the 100th, 200th and so on successful write of this run prunes;
  // between those the table may exceed its limits for a while.
  if (++writes_ % limits_.pruneEvery == 0) prune(record.startUnix);
  return true;
}

void CallHistory::prune(std::int64_t newestUnix) {
  sqlite3_reset(pruneOld_);
  // Age counts back from the call just written. The second limit works on ids: with 100000 kept
  // and a highest id of 100250, ids up to 250 go.
  sqlite3_bind_int64(pruneOld_, 1, newestUnix - limits_.longest.count());
  sqlite3_bind_int64(pruneOld_, 2, static_cast<sqlite3_int64>(limits_.mostCalls));
  const int code = sqlite3_step(pruneOld_);
  sqlite3_reset(pruneOld_);
  if (code != SQLITE_DONE) failed(code, "could not be pruned", Damaged(code));
}

// The message is built before close(). Only the first failure is told, yet a later one with
// `stops` still ends the history, silently.
void CallHistory::failed(int code, const std::string& doing, bool stops) {
  if (!told_ && out_.standardError) {
    std::string why = code == SQLITE_OK ? "" : std::string(" (") + sqlite3_errstr(code) + ")";
    out_.standardError("zonbel: call history " + path_ + " " + doing + why +
                       (stops ? "; calls are not kept" : "; calls may be missing from it"));
  }
  told_ = true;
  if (stops) close();
}

// May run more than once, as after a failure and again in the destructor: the pointers are nulled,
// and SQLite ignores a null statement.
void CallHistory::close() {
  sqlite3_finalize(insert_);
  sqlite3_finalize(pruneOld_);
  insert_ = pruneOld_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

}  // namespace zonbel
