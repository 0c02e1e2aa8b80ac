// A writer of the call history killed with SIGKILL in the middle of its calls: the file then
// opens, is whole, and holds every call that was over before the kill.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "notify/CallHistory.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

// Reads the child's standard output until it holds `wanted`, at most `deadline` long.
bool ReadUntil(int fd, const std::string& wanted, std::chrono::milliseconds deadline) {
  using Clock = std::chrono::steady_clock;
  // Fixed once, so output that trickles in does not stretch the wait.
  const auto end = Clock::now() + deadline;
  std::string got;
  while (got.find(wanted) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    pollfd readable{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
      return false;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// The first column of the first row, as text. "(none)" stands for a failed query or no row, and
// matches none of the values expected below.
std::string Value(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::string got = "(none)";
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    got = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  sqlite3_finalize(statement);
  return got;
}

TEST(CallHistoryKill, AWriterKilledInTheMiddleOfACallLeavesAWholeFile) {
  TempDir dir;
  const std::string path = (dir.path() / "calls.db").string();
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&files, output[0]);
  char* argv[] = {const_cast<char*>(ZONBEL_HISTORY_DRIVER), const_cast<char*>(path.c_str()),
                  const_cast<char*>("25"), nullptr};
  pid_t driver = -1;
  ASSERT_EQ(::posix_spawn(&driver, ZONBEL_HISTORY_DRIVER, &files, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&files);
  ::close(output[1]);
  // The parent's own write end is closed by now, so a driver that dies early gives end of file
  // here rather than using up the ten seconds.
  const bool ready = ReadUntil(output[0], "ready\n", std::chrono::seconds(10));
  ::kill(driver, SIGKILL);
  int status = 0;
  ::waitpid(driver, &status, 0);
  ::close(output[0]);
  // Checked only after the kill, the wait and the close, so a driver that was never ready leaves
  // no process or descriptor behind.
  ASSERT_TRUE(ready);
  // The driver died of the signal; one that had returned by itself, as it does when the history
  // will not open, would fail here.
  ASSERT_TRUE(WIFSIGNALED(status));

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(Value(db, "PRAGMA integrity_check"), "ok");
  // At least 25, not exactly: the driver goes on completing calls between "ready" and the kill.
  EXPECT_GE(std::stoi(Value(db, "SELECT count(*) FROM calls")), 25);
  // The driver sends only calls that are paged, so a row with another ending would be the
  // interrupted call written as if it were over.
  EXPECT_EQ(Value(db, "SELECT count(*) FROM calls WHERE ending <> 'paged'"), "0");
  sqlite3_close(db);
  std::vector<std::string> told;
  auto reopened = CallHistory::Open(path, {[&](const std::string& line) { told.push_back(line); }});
  EXPECT_TRUE(reopened);
  EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace zonbel::test
