// What the call log costs. First AddLogEntry on the real clock beside its anchor, a line made
// by hand the plain way (localtime_r, strftime, the message, a std::vector push_back), in
// alternating rounds of 200000 lines each. Then from 10^5 to 10^7 lines on the virtual clock:
// time per AddLogEntry, memory per line, the process's peak memory, and the copy the log window
// takes of it at each opening (time and memory). Each size runs in a process of its own, so
// each peak is that size's. Prints figures beside their goals; it is no test.
//   calllog_bench [most-lines=10000000]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

double nsPerLine(Clock::time_point start, std::size_t lines) {
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
         static_cast<double>(lines);
}

double programNs(const zonbel::EventLoop& clock) {
  zonbel::CallLog log(clock);
  const auto start = Clock::now();
  for (std::size_t i = 0; i < kPairedLines; ++i) log.AddLogEntry(kMessages[i % 4]);
  return nsPerLine(start, kPairedLines);
}

// The same line, " Tue Jun 03 14:05:09 1997  Dialed Pager", the plain way.
double anchorNs() {
  std::vector<std::string> lines;
  const auto start = Clock::now();
  for (std::size_t i = 0; i < kPairedLines; ++i) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[80] = " ";
    std::size_t length =
        1 + std::strftime(line + 1, sizeof line - 1, "%a %b %d %H:%M:%S %Y  ", &local);
    const std::size_t message = std::strlen(kMessages[i % 4]);
    std::memcpy(line + length, kMessages[i % 4], message);
    lines.push_back(std::string(line, length + message));
  }
  return nsPerLine(start, kPairedLines);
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
    ::waitpid(child, &status, 0);
  }
  return 0;
}
