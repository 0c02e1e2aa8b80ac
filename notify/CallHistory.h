#pragma once
// The call history (--history FILE, History= in zonbel.ini): one row a call in an SQLite
// file, written when the call is over, so that a program killed at any moment loses at most
// the call under way and never the file. It is fed the same events as MQTT.
//
// The file is in WAL mode with synchronous=NORMAL: a row's commit appends to the log without
// waiting for the disk, so a write costs the watch a few tens of microseconds
// (call_history_bench), and readers (--calls) never block it nor it them. Its schema's version
// is in PRAGMA user_version. Every statement is prepared once with bound parameters: no text
// from outside (a caller's name) ever becomes part of SQL. It keeps the last `mostCalls` calls
// or those of the last `longest`, whichever is less: older rows are deleted after every
// `pruneEvery`th write, the age measured from the newest call's own start (never the system
// clock). A file that cannot be opened, is not a database, is damaged, or was made by a newer
// schema is told once on standard error, and the watch goes on without a history.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "notify/CallHistoryTracker.h"
#include "notify/NotifyEvent.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zonbel {

struct CallHistoryOutputs {
  std::function<void(const std::string&)> standardError;
};

struct CallHistoryLimits {
  std::size_t mostCalls = 100000;
  std::chrono::seconds longest = std::chrono::hours(24 * 365);
  std::size_t pruneEvery = 100;
};

// The schema this program writes; a file with a later one is left alone.
inline constexpr int kCallHistorySchema = 1;

class CallHistory {
 public:
  // Nothing when the file cannot be used (told on standard error first).
  static std::unique_ptr<CallHistory> Open(const std::string& path, CallHistoryOutputs outputs,
                                           CallHistoryLimits limits = {});
  // A call past its trigger whose page has not ended is written as a failed page.
  ~CallHistory();
  CallHistory(const CallHistory&) = delete;
  CallHistory& operator=(const CallHistory&) = delete;

  void eventHappened(const NotifyEvent& event);
  // Writes one finished call; false when the file failed (told once; the history then stops
  // for a damaged file, or goes on trying for a passing trouble such as a full disk).
  bool write(const CallRecord& record);
  // False once the file was found damaged: nothing more is written.
  bool working() const { return db_ != nullptr; }

 private:
  CallHistory(std::string path, CallHistoryOutputs outputs, CallHistoryLimits limits);
  bool open();
  bool prepare();
  bool ensureSchema();
  void prune(std::int64_t newestUnix);
  // Told once; `stops` ends the history (a damaged file).
  void failed(int code, const std::string& doing, bool stops);
  void close();

  std::string path_;
  CallHistoryOutputs out_;
  CallHistoryLimits limits_;
  CallTracker tracker_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* pruneOld_ = nullptr;
  std::size_t writes_ = 0;
  bool told_ = false;
};

}  // namespace zonbel
