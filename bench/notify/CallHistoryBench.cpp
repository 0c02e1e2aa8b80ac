// What one call's row in the history costs the watch, beside an anchor in the same run: the
// write of one finished call (its commit in WAL mode, synchronous=NORMAL, on a file in the
// temporary folder) against the call log's line for the same moment (AddLogEntry, the line
// written out to a file and flushed, as the windowless program prints it). Then the same
// write on a history already holding the most calls it keeps, every 100th write pruning.
// Prints figures; it is no test.
//   call_history_bench [CALLS]      (default 2000)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/Ratio.h"
#include "calllog/CallLog.h"
#include "components/VirtualEventLoop.h"
#include "notify/CallHistory.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void CannotMeasure(const std::string& why) {
  std::fprintf(stderr, "call_history_bench: cannot measure: %s\n", why.c_str());
  std::exit(1);
}

zonbel::CallRecord Call(int i) {
  return {"2026-12-25T14:05:00+01:00", 1798203900 + i, "2220002222", "Modem B", 2,
          zonbel::CallEnding::Paged};
}

std::unique_ptr<zonbel::CallHistory> Open(const std::string& path) {
  auto history =
      zonbel::CallHistory::Open(path, {[](const std::string& line) { CannotMeasure(line); }});
  if (!history) CannotMeasure("the history did not open");
  return history;
}

struct Writes {
  double meanMicros = 0;
  double slowestMicros = 0;  // a write that checkpoints the log into the file, or prunes
};

Writes HistoryMicros(const std::string& path, int calls, int first = 0) {
  auto history = Open(path);
  Writes writes;
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) {
    const auto before = Clock::now();
    if (!history->write(Call(first + i))) CannotMeasure("a write failed");
    writes.slowestMicros =
        std::max(writes.slowestMicros,
                 std::chrono::duration<double, std::micro>(Clock::now() - before).count());
  }
  writes.meanMicros =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
  return writes;
}

double LogLineMicros(const std::string& path, int calls) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) CannotMeasure("cannot write " + path);
  zonbel::VirtualEventLoop clock;
  zonbel::CallLog log(clock);
  log.onLineAdded = [out](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
  };
  const auto start = Clock::now();
  for (int i = 0; i < calls; ++i) log.AddLogEntry("Pager Call Ended: No Carrier");
  const double micros =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
  std::fclose(out);
  return micros;
}

// A history already holding `rows` calls, filled in one transaction.
void Fill(const std::string& path, int rows) {
  Open(path);  // the schema
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO calls (start_time, start_unix, number, name, rings, ending) "
                     "VALUES ('2026-12-25T14:05:00+01:00', ?1, '2220002222', 'Modem B', 2, "
                     "'paged')",
                     -1, &insert, nullptr);
  for (int i = 0; i < rows; ++i) {
    sqlite3_bind_int64(insert, 1, 1798203900 + i);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    CannotMeasure("cannot fill the history");
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (calls <= 0) {
    std::fprintf(stderr, "usage: %s [CALLS]\n", argv[0]);
    return 2;
  }
  zonbel::test::TempDir dir("zonbel-history-bench");
  zonbel::bench::Paired paired;
  double slowest = 0;
  for (int round = 0; round < 5; ++round) {
    const std::string history = (dir.path() / ("calls" + std::to_string(round) + ".db")).string();
    const std::string log = (dir.path() / "log").string();
    const Writes program = HistoryMicros(history, calls);
    slowest = std::max(slowest, program.slowestMicros);
    paired.add(program.meanMicros, LogLineMicros(log, calls));
  }
  std::printf("One finished call, %d calls a round (us per call)\n", calls);
  std::printf("  program  history row (WAL, synchronous=NORMAL)  %8.2f us\n",
              zonbel::bench::Median(paired.program));
  std::printf("  anchor   AddLogEntry, line written and flushed  %8.2f us\n",
              zonbel::bench::Median(paired.anchor));
  std::printf("  ratio    %.1fx (median of pairs)\n", zonbel::bench::Median(paired.ratios()));
  std::printf("  slowest  history row of all rounds               %8.2f us\n", slowest);

  const std::string full = (dir.path() / "full.db").string();
  const int most = static_cast<int>(zonbel::CallHistoryLimits{}.mostCalls);
  Fill(full, most);
  std::printf("On a history holding %d calls (every 100th write prunes)\n", most);
  const Writes onFull = HistoryMicros(full, calls, most);
  std::printf("  program  history row                            %8.2f us (slowest %.2f us)\n",
              onFull.meanMicros, onFull.slowestMicros);
  return 0;
}
