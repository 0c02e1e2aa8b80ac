/*
 * Reads the newest calls from a history file and prints them oldest first, as an aligned table or
 * as JSON lines. PrintCalls opens the file read-only, collects the rows in memory and closes the
 * database before it prints, so a read that fails midway gives an error and no partial list. Both
 * printers work from the same rows; only the table replaces control characters.
 */
#include "notify/CallHistoryPrint.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <vector>

namespace zonbel {

namespace {

// Descending order makes LIMIT keep the newest calls; the id settles which of two calls with the
// same start second is the later.
constexpr const char* kLastCalls =
    "SELECT start_time, start_unix, number, name, rings, ending FROM calls"
    " ORDER BY start_unix DESC, id DESC LIMIT ?1";

// A writer holds its lock for a row's commit: a few milliseconds at the very most.
constexpr int kBusyWaitMs = 2000;

struct Row {
  std::string startTime;
  sqlite3_int64 startUnix = 0;
  std::string number, name;
  int rings = 0;
  std::string ending;
};

std::string Text(sqlite3_stmt* statement, int column) {
  // The text is fetched before its byte count, so that the count is that of the UTF-8 form. A null
  // result becomes an empty string.
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

// The file is ours, but a table goes to a terminal: no byte of it may steer the terminal.
std::string Shown(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return text;
}

// Columns line up by characters, not bytes: a UTF-8 name counts each character once.
std::size_t Width(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "é" is the bytes C3 A9, and
  // only C3 counts, so its width is 1.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

void PrintTable(const std::vector<Row>& rows, std::ostream& out) {
  using Cells = std::array<std::string, 5>;
  // The headings are an ordinary line, so they take part in the widths, and an empty history still
  // prints them.
  std::vector<Cells> lines{{"START", "NUMBER", "NAME", "RINGS", "ENDING"}};
  for (const Row& row : rows)
    lines.push_back({Shown(row.startTime), Shown(row.number), Shown(row.name),
                     std::to_string(row.rings), Shown(row.ending)});
  std::array<std::size_t, 5> widths{};
  for (const Cells& cells : lines)
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], Width(cells[i]));
  for (const Cells& cells : lines) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += cells[i];
      // Pads to the column's width plus two spaces: "123" under NUMBER, width 6, gets 6 - 3 + 2 =
      // 5. The last column gets none, so lines do not end in blanks.
      if (i + 1 < cells.size()) line += std::string(widths[i] - Width(cells[i]) + 2, ' ');
    }
    out << line << '\n';
  }
}

void PrintJson(const std::vector<Row>& rows, std::ostream& out) {
  for (const Row& row : rows) {
    nlohmann::ordered_json call{{"start", row.startTime}, {"start_unix", row.startUnix},
                                {"number", row.number},   {"name", row.name},
                                {"rings", row.rings},     {"ending", row.ending}};
    // An indent of -1 keeps each object on one line. Invalid UTF-8 is replaced, where the
    // library's default would throw.
    out << call.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
}

int Fail(std::ostream& err, const std::string& path, const std::string& why) {
  err << "zonbel: call history " << path << ": " << why << '\n';
  return 1;
}

}  // namespace

int PrintCalls(const std::string& path, int count, bool json, std::ostream& out,
               std::ostream& err) {
  if (count < 1) return Fail(err, path, "the number of calls to show must be 1 or more");
  sqlite3* db = nullptr;
  int code =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_stmt* select = nullptr;
  if (code == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyWaitMs);
    code = sqlite3_prepare_v2(db, kLastCalls, -1, &select, nullptr);
  }
  std::vector<Row> rows;
  if (code == SQLITE_OK) {
    sqlite3_bind_int(select, 1, count);
    while ((code = sqlite3_step(select)) == SQLITE_ROW)
      rows.push_back({Text(select, 0), sqlite3_column_int64(select, 1), Text(select, 2),
                      Text(select, 3), sqlite3_column_int(select, 4), Text(select, 5)});
    if (code == SQLITE_DONE) code = SQLITE_OK;
  }
  // The message belongs to the connection, so it is copied before the statement and the connection
  // are closed.
  const std::string why = code == SQLITE_OK ? "" : sqlite3_errmsg(db);
  sqlite3_finalize(select);
  sqlite3_close_v2(db);
  if (code != SQLITE_OK) return Fail(err, path, "cannot be read: " + why);
  std::reverse(rows.begin(), rows.end());
  json ? PrintJson(rows, out) : PrintTable(rows, out);
  return 0;
}

}  // namespace zonbel
