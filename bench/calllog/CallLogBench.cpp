// What the call log costs. First AddLogEntry on the real clock beside its anchor, a line made
// by hand the plain way (the time text made with localtime_r and strftime once a wall second,
// as the log makes its own, then the message, a std::vector push_back), in alternating rounds
// of 200000 lines each; a round that cannot be measured ends the bench with a failure. Then from
// 10^5 to 10^7 lines on the virtual clock: time per AddLogEntry, memory per line, the process's
// peak memory, and the copy the log window takes of it at each opening (time and memory). Each size
// runs in a process of its own, so each peak is that size's. Prints figures beside their goals; it
// is no test.
//   calllog_bench [most-lines=10000000]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/support/Ratio.h"
#include "calllog/CallLog.h"
#include "components/QtEventLoop.h"
#include "components/VirtualEventLoop.h"
#include "tests/support/ProcessUsage.h"

namespace {

using Clock = std::chrono::steady_clock;
using zonbel::test::ResidentKilobytes;

constexpr double kGoalCopyBytesPerLine = 8;
constexpr double kGoalAddRatio = 1.1;
constexpr std::size_t kPairedLines = 200000;
constexpr int kPairedRounds = 9;
const char* const kMessages[] = {"Countdown Initiated", "Dialed Pager", "Busy, Reseting Timer",
                                 "User Hung-Up Before Trigger"};

[[noreturn]] void CannotMeasure(const std::string& why) {
  std::fprintf(stderr, "calllog_bench: cannot measure: %s\n", why.c_str());
  std::exit(1);
}

// A figure only from a round that made every line it was to make, in a time that can be read.
double nsPerLine(Clock::time_point start, std::size_t made, const char* what) {
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                    static_cast<double>(kPairedLines);
  if (made != kPairedLines)
    CannotMeasure(std::string(what) + " made " + std::to_string(made) + " lines of " +
                  std::to_string(kPairedLines));
  if (!std::isfinite(ns) || ns <= 0) CannotMeasure(std::string(what) + ": no time measured");
  return ns;
}

double programNs(const zonbel::EventLoop& clock) {
  zonbel::CallLog log(clock);
  const auto start = Clock::now();
  for (std::size_t i = 0; i < kPairedLines; ++i) log.AddLogEntry(kMessages[i % 4]);
  return nsPerLine(start, log.Lines().Count(), "AddLogEntry");
}

// The same line, " Tue Jun 03 14:05:09 1997  Dialed Pager", the plain way; the time text is
// made again only when the wall second changes, as AddLogEntry makes its own.
double anchorNs() {
  std::vector<std::string> lines;
  std::time_t textSecond = -1;
  char timeText[40] = " ";
  std::size_t timeLength = 0;
  const auto start = Clock::now();
  for (std::size_t i = 0; i < kPairedLines; ++i) {
    const std::time_t now = std::time(nullptr);
    if (now != textSecond) {
      std::tm local{};
      localtime_r(&now, &local);
      timeLength =
          1 + std::strftime(timeText + 1, sizeof timeText - 1, "%a %b %d %H:%M:%S %Y  ", &local);
      textSecond = now;
    }
    char line[80];
    std::memcpy(line, timeText, timeLength);
    const std::size_t message = std::strlen(kMessages[i % 4]);
    std::memcpy(line + timeLength, kMessages[i % 4], message);
    lines.push_back(std::string(line, timeLength + message));
  }
  if (timeLength != 27) CannotMeasure("the anchor's time text is not the log's 24 characters");
  return nsPerLine(start, lines.size(), "the anchor");
}

void measurePaired() {
  const zonbel::QtEventLoop clock;
  zonbel::bench::Paired paired;
  for (int round = 0; round < kPairedRounds; ++round) {
    // Either goes first in turn, so neither always meets a warm or a cold allocator.
    double program = 0, anchor = 0;
    if (round % 2) {
      program = programNs(clock);
      anchor = anchorNs();
    } else {
      anchor = anchorNs();
      program = programNs(clock);
    }
    paired.add(program, anchor);
  }
  zonbel::bench::PrintPaired("AddLogEntry per line (real clock)", paired, "ns", kGoalAddRatio);
}

double perLine(long kilobytes, std::size_t lines) {
  return static_cast<double>(kilobytes) * 1024.0 / static_cast<double>(lines);
}

void measure(std::size_t lines) {
  zonbel::VirtualEventLoop loop;
  const long before = ResidentKilobytes();
  zonbel::CallLog log(loop);
  auto start = Clock::now();
  for (std::size_t i = 0; i < lines; ++i) log.AddLogEntry(kMessages[i % 4]);
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                    static_cast<double>(lines);
  const long filled = ResidentKilobytes();
  // The log window's copy, as the Call Logging command takes it.
  start = Clock::now();
  zonbel::StringList copy = log.Lines();
  const double copyMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const long copied = ResidentKilobytes();
  std::printf("%9zu lines: %6.1f ns per AddLogEntry, %5.1f B resident per line (%5.1f B held), "
              "peak %7.1f MB\n",
              lines, ns, perLine(filled - before, lines),
              static_cast<double>(log.Lines().Capacity()) / static_cast<double>(lines),
              static_cast<double>(zonbel::test::PeakResidentKilobytes()) / 1024.0);
  const double copyBytes = perLine(copied - filled, lines);
  std::printf("%9s  the window's copy: %7.3f ms, %+5.2f B per line (goal < %.0f: %s)%s\n", "",
              copyMs, copyBytes, kGoalCopyBytesPerLine,
              copyBytes < kGoalCopyBytesPerLine ? "ok" : "MISSED",
              copy.Count() == lines ? "" : "  WRONG COUNT");
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t most = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000000u;
  measurePaired();
  std::printf("on the virtual clock:\n");
  for (std::size_t lines = 100000; lines <= most; lines *= 10) {
    std::fflush(stdout);
    pid_t child = ::fork();
    if (child == 0) {
      measure(lines);
      std::fflush(stdout);
      std::_Exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
      CannotMeasure("the run of " + std::to_string(lines) + " lines did not end well");
  }
  return 0;
}
