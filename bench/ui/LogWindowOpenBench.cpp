// How long the log window takes to open with 10^3 to 10^7 lines in the call log, from the Call
// Logging command to the list's first paint, and the memory an opening adds per line. The
// first opening of each log is shown apart from the later ones. Prints figures beside their
// goals; it is no test.
//   ui_log_window_bench [most-lines=10000000]
//                       (on the platform at hand; QT_QPA_PLATFORM=offscreen works)
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "bench/ui/FirstPaint.h"
#include "bench/ui/WindowedProgram.h"
#include "components/QtEventLoop.h"
#include "tests/support/ProcessUsage.h"
#include "ui/Windows.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLaterOpenings = 9;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One opening: the command copies the log into the list and shows the window modally.
double openOnce(zonbel::Program& program, zonbel::ui::Windows& windows, zonbel::EventLoop& loop) {
  double elapsed = 0;
  auto start = Clock::now();
  zonbel::bench::FirstPaint painted(*windows.logWindow().list().viewport(), [&] {
    elapsed = millisecondsSince(start);
    windows.logWindow().close();
  });
  loop.dispatch([&] { program.Form1.CallLogging1Click(); });
  return elapsed;
}

// The goals: under 20 ms up to a million lines, under 40 ms at ten million.
double goalFor(std::size_t lines) { return lines <= 1000000 ? 20 : 40; }
constexpr double kGoalBytesPerLine = 8;

const char* verdict(bool met) { return met ? "ok" : "MISSED"; }

void measure(std::size_t lines) {
  zonbel::bench::WindowedProgram windowed;
  zonbel::Program& program = windowed.program;
  zonbel::ui::Windows& windows = windowed.windows;
  zonbel::QtEventLoop& loop = windowed.loop;
  for (std::size_t i = 1; i < lines; ++i)
    program.Form1.AddLogEntry(zonbel::EventKind::Dialed, "Dialed Pager");
  long before = zonbel::test::ResidentKilobytes();
  const double first = openOnce(program, windows, loop);
  std::vector<double> later;
  for (int run = 0; run < kLaterOpenings; ++run) {
    program.Form1.AddLogEntry(zonbel::EventKind::Countdown,
                              "Countdown Initiated");  // the log grows between openings
    later.push_back(openOnce(program, windows, loop));
  }
  const long extraKb = zonbel::test::ResidentKilobytes() - before;
  const double extra = static_cast<double>(extraKb) * 1024.0 / static_cast<double>(lines);
  std::sort(later.begin(), later.end());
  const double median = later[later.size() / 2], goal = goalFor(lines);
  std::printf("%9zu lines: first %6.1f ms, later median %6.1f ms, worst %6.1f ms  (goal < %2.0f ms: "
              "%s)\n",
              lines, first, median, later.back(), goal, verdict(std::max(first, later.back()) < goal));
  // A window's first showing costs about a megabyte whatever the log; per line only counts
  // where the log is long enough to outweigh it.
  std::printf("%9s  openings' extra memory %6ld kB = %7.2f B/line (goal < %.0f B/line%s)\n", "",
              extraKb, extra, kGoalBytesPerLine,
              lines >= 1000000 ? (extra < kGoalBytesPerLine ? ": ok" : ": MISSED")
                               : ", judged from 10^6 lines");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const std::size_t most = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000000u;
  std::printf("log window, Call Logging to first paint (platform %s), 1 + %d openings each\n",
              qPrintable(QGuiApplication::platformName()), kLaterOpenings);
  for (std::size_t lines = 1000; lines <= most; lines *= 10)
    if (lines != 10000) measure(lines);
  return 0;
}
