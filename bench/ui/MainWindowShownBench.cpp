// How long the main window takes to show: from main() to its first paint, in a fresh process
// each time, as a user starting the program sees it. Prints figures; it is no test.
//   ui_main_window_bench           (runs itself a few times and prints the spread)
#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Program.h"
#include "bench/ui/BenchApplication.h"
#include "bench/ui/FirstPaint.h"
#include "comm/QtSerialLine.h"
#include "components/QtEventLoop.h"
#include "ui/Windows.h"
#include "tests/support/ProcessUsage.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 9;
constexpr const char* kOnce = "--once";

// What the program's own main does, up to the first paint of the main window.
int once(int argc, char** argv, Clock::time_point start) {
  QApplication qapp(argc, argv);
  zonbel::QtEventLoop loop;
  zonbel::bench::BenchApplication application(loop);
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  zonbel::QtSerialLine line(loop, application.folder().string());
  zonbel::ProgramWide programWide;
  zonbel::Program program({loop, application, line, programWide});
  zonbel::ui::Windows windows(program, loop, application);
  zonbel::bench::FirstPaint painted(windows.mainWindow().clientArea(), [&] {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%.1f %ld %s\n", ms, zonbel::test::ResidentKilobytes(), qPrintable(QGuiApplication::platformName()));
    loop.quit();
  });
  windows.showMainWindow();
  return loop.exec();
}

int spread(const char* self) {
  std::vector<double> times;
  long resident = 0;
  char platform[32] = "?";
  for (int run = 0; run < kRuns; ++run) {
    QProcess child;
    child.start(QString::fromLocal8Bit(self), {QString::fromLatin1(kOnce)});
    if (!child.waitForFinished(30000)) return 1;
    double ms = 0;
    const QByteArray reply = child.readAllStandardOutput();
    if (std::sscanf(reply.constData(), "%lf %ld %31s", &ms, &resident, platform) != 3) return 1;
    times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("main window, main() to first paint (platform %s): median %.1f ms, best %.1f ms, "
              "worst %.1f ms over %d starts; resident %ld kB\n",
              platform,
              times[kRuns / 2], times.front(), times.back(), kRuns, resident);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto start = Clock::now();
  if (argc > 1 && std::strcmp(argv[1], kOnce) == 0) return once(argc, argv, start);
  QCoreApplication parent(argc, argv);
  return spread(argv[0]);
}
