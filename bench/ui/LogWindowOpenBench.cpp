// How long the log window takes to open with 10^3, 10^5 and 10^6 lines in the call log: from
// the Call Logging command to the list's first paint. Prints figures; it is no test.
//   ui_log_window_bench            (on the platform at hand; QT_QPA_PLATFORM=offscreen works)
#include <QApplication>
#include <QListView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "bench/ui/BenchApplication.h"
#include "bench/ui/FirstPaint.h"
#include "comm/MemoryWire.h"
#include "components/QtEventLoop.h"
#include "ui/Windows.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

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

void measure(std::size_t lines) {
  zonbel::QtEventLoop loop;
  zonbel::bench::BenchApplication application(loop);
  zonbel::MemoryWire wire(loop);
  zonbel::ProgramWide programWide;
  zonbel::Program program({loop, application, wire, programWide});
  zonbel::ui::Windows windows(program, loop, application);
  windows.showMainWindow();
  for (std::size_t i = 1; i < lines; ++i) program.Form1.AddLogEntry("Dialed Pager");
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) runs.push_back(openOnce(program, windows, loop));
  std::sort(runs.begin(), runs.end());
  std::printf("%9zu lines: median %7.1f ms, best %7.1f ms, worst %7.1f ms (%d openings, %d rows)\n",
              lines, runs[kRuns / 2], runs.front(), runs.back(), kRuns,
              windows.logWindow().list().model()->rowCount());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  std::printf("log window, time to open (platform %s)\n", qPrintable(QGuiApplication::platformName()));
  for (std::size_t lines : {1000u, 100000u, 1000000u}) measure(lines);
  return 0;
}
