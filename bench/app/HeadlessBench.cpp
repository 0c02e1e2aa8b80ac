// The headless program beside the windows: from the start of a fresh process to the line
// armed (the modem's OK to "AT" taken), the resident memory then, and the wake-ups per hour
// while it watches a silent line. Each start is a child process running what the program's
// own main runs in that mode, with OK pressed at once in the windows; the modem is the
// simulator on a pseudo-terminal. Then the cost of a call-log line once the headless log is
// full (its last 1,000 lines kept), beside the same line made and kept in a bounded
// std::deque. Prints figures; it is no test.
//   app_headless_bench [idle-seconds]      (default 60; the wake-ups are counted over it)
#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/Program.h"
#include "bench/support/Ratio.h"
#include "bench/ui/BenchApplication.h"
#include "calllog/LogLine.h"
#include "comm/MemoryWire.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "components/TextHelpers.h"
#include "service/HeadlessApplication.h"
#include "service/HeadlessWatch.h"
#include "tests/support/ModemSimProcess.h"
#include "tests/support/ProcessUsage.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"
#include "ui/Windows.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStarts = 7;

struct Figures {
  double armedMs = 0;
  long residentKb = 0;
  double wakeupsPerHour = 0;
};

double MsSince(long long spawnNs) {
  auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
  return static_cast<double>(now.count() - spawnNs) / 1e6;
}

// Once armed: memory now, then the wake-ups over `idleSeconds` of watching a silent line. A
// wake-up is a voluntary context switch (a switch forced on a running thread wakes nothing);
// the measurement's own end timer is one of them and is not the program's.
void Report(zonbel::QtEventLoop& loop, zonbel::TForm1& form, long long spawnNs, int idleSeconds) {
  if (!form.Watching) {
    std::printf("not armed\n");
    loop.quit();
    return;
  }
  double ms = MsSince(spawnNs);
  long resident = zonbel::test::ResidentKilobytes();
  auto before = zonbel::test::UsageNow();
  zonbel::test::RunFor(loop, std::chrono::seconds(idleSeconds));
  auto after = zonbel::test::UsageNow();
  constexpr long kOwnEndTimer = 1;
  const long switches =
      std::max(0L, after.voluntarySwitches - before.voluntarySwitches - kOwnEndTimer);
  double perHour = idleSeconds > 0 ? static_cast<double>(switches) * 3600.0 / idleSeconds : 0;
  std::printf("%.2f %ld %.0f\n", ms, resident, perHour);
  std::fflush(stdout);
  loop.quit();
}

zonbel::ExePathParts Folder(const char* folder) {
  return zonbel::SplitExePath(std::string(folder) + "/zonbel");
}

int Headless(int argc, char** argv, long long spawnNs, const char* folder, int idleSeconds) {
  QCoreApplication qapp(argc, argv);
  zonbel::QtEventLoop loop;
  zonbel::HeadlessApplication application(loop, std::string(folder) + "/zonbel",
                                          [](std::string_view l) { std::fprintf(stderr, "%.*s\n", int(l.size()), l.data()); });
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  zonbel::TermiosSerialLine line(loop, folder);
  zonbel::ProgramWide programWide;
  zonbel::Program program({loop, application, line, programWide, Folder(folder)});
  zonbel::HeadlessWatch watch(loop, program.Form1, [](std::string_view) {});
  // What the headless program's first OK does (HeadlessWatch::start), then the figures.
  loop.post([&] {
    loop.dispatch([&] { program.Form1.BitBtn2Click(); });
    Report(loop, program.Form1, spawnNs, idleSeconds);
  });
  return loop.exec();
}

int Desktop(int argc, char** argv, long long spawnNs, const char* folder, int idleSeconds) {
  QApplication qapp(argc, argv);
  zonbel::QtEventLoop loop;
  zonbel::bench::BenchApplication application(loop);
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  zonbel::TermiosSerialLine line(loop, folder);
  zonbel::ProgramWide programWide;
  zonbel::Program program({loop, application, line, programWide, Folder(folder)});
  zonbel::ui::Windows windows(program, loop, application);
  windows.showMainWindow();
  loop.post([&] {  // OK, at once
    loop.dispatch([&] { program.Form1.BitBtn2Click(); });
    Report(loop, program.Form1, spawnNs, idleSeconds);
  });
  return loop.exec();
}

bool Run(const char* self, const char* mode, const std::string& folder, int idleSeconds,
         Figures& figures) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  long long spawnNs =
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  child.start(QString::fromLocal8Bit(self),
              {mode, QString::number(spawnNs), QString::fromStdString(folder),
               QString::number(idleSeconds)});
  if (!child.waitForFinished((idleSeconds + 30) * 1000)) return false;
  const QByteArray reply = child.readAllStandardOutput();
  return std::sscanf(reply.constData(), "%lf %ld %lf", &figures.armedMs, &figures.residentKb,
                     &figures.wakeupsPerHour) == 3;
}

// Nanoseconds per line of `lines` lines added by `add`.
template <class Add>
double NsPerLine(int lines, Add add) {
  const auto start = Clock::now();
  for (int i = 0; i < lines; ++i) add(i);
  const auto spent = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
  return static_cast<double>(spent.count()) / lines;
}

// The headless program's log once full: each line through AddLogEntry (the call log, the
// event feed, the headless log and its output, to nowhere here) beside the same line in the
// desktop's log, which keeps every line and so pays for no cap; and beside the bare line made
// and kept in a bounded deque, the cap's floor.
void LogLineCost(zonbel::QtEventLoop& loop) {
  constexpr int kLines = 20000, kRounds = 9;
  zonbel::HeadlessApplication application(loop, "/opt/zonbel/zonbeld", nullptr);
  zonbel::MemoryWire line(loop);
  zonbel::ProgramWide programWide;
  const zonbel::test::TempDir folder{"zonbel-bench-log"};
  const zonbel::ExePathParts parts = Folder(folder.path().string().c_str());
  zonbel::Program headless({loop, application, line, programWide, parts});
  zonbel::Program desktop({loop, application, line, programWide, parts});
  zonbel::HeadlessWatch watch(loop, headless.Form1, [](std::string_view) {});
  for (std::size_t i = 0; i < zonbel::HeadlessWatch::kLogLinesKept; ++i)
    headless.Form1.AddLogEntry(zonbel::EventKind::Dialed, "fill");
  const std::string timeText = zonbel::TimeText(loop.localTime());
  std::deque<std::string> kept(zonbel::HeadlessWatch::kLogLinesKept);
  std::string composed;
  zonbel::bench::Paired uncapped, bare;
  for (int round = 0; round < kRounds; ++round) {
    double headlessNs = NsPerLine(kLines, [&](int) {
      headless.Form1.AddLogEntry(zonbel::EventKind::Dialed, "Dialed Pager");
    });
    double desktopNs = NsPerLine(
        kLines, [&](int) { desktop.Form1.AddLogEntry(zonbel::EventKind::Dialed, "Dialed Pager"); });
    double dequeNs = NsPerLine(kLines, [&](int) {
      zonbel::ComposeLogLine(composed, timeText, "Dialed Pager");
      kept.pop_front();
      kept.push_back(composed);
    });
    uncapped.add(headlessNs, desktopNs);
    bare.add(headlessNs, dequeNs);
  }
  zonbel::bench::PrintPaired("log line, headless log full / desktop log", uncapped, "ns", 1.5);
  const std::vector<double> ratios = bare.ratios();
  std::printf("%-46s program %8.3f ns  anchor %8.3f ns  ratio %5.2fx (the cap's floor)\n",
              "log line, headless log full / bare deque", zonbel::bench::Median(bare.program),
              zonbel::bench::Median(bare.anchor), zonbel::bench::Median(ratios));
}

int Compare(const char* self, int idleSeconds) {
  zonbel::QtEventLoop loop;
  const zonbel::test::TempDir tempDir{"zonbel-bench"};
  const std::string folder = tempDir.path().string();
  LogLineCost(loop);
  int result = 0;
  {
    zonbel::test::ModemSimProcess sim(loop, folder + "/COM2", {});
    if (!sim.started()) return 1;
    const char* platform = std::getenv("DISPLAY") ? "xcb" : "offscreen";
    for (const char* mode : {"--headless", "--desktop"}) {
      std::vector<double> times;
      long resident = 0;
      for (int i = 0; i < kStarts; ++i) {
        Figures f;
        if (!Run(self, mode, folder, 0, f)) {
          result = 1;
          break;
        }
        times.push_back(f.armedMs);
        resident = std::max(resident, f.residentKb);
      }
      if (times.empty()) continue;
      std::sort(times.begin(), times.end());
      Figures idle;
      bool idleOk = Run(self, mode, folder, idleSeconds, idle);
      std::printf(
          "%-9s start to armed: median %.1f ms (best %.1f, worst %.1f, %zu starts); "
          "resident %ld kB; idle wake-ups %s over %d s (the bench's end timer not counted): "
          "%.0f per hour%s\n",
          mode + 2, times[times.size() / 2], times.front(), times.back(), times.size(), resident,
          "watching", idleSeconds, idleOk ? idle.wakeupsPerHour : -1.0,
          std::strcmp(mode, "--desktop") == 0
              ? (std::string(" (platform ") + platform + ")").c_str()
              : "");
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && (std::strcmp(argv[1], "--headless") == 0 || std::strcmp(argv[1], "--desktop") == 0)) {
    long long spawnNs = std::atoll(argv[2]);
    int idle = std::atoi(argv[4]);
    if (argv[1][2] == 'h') return Headless(argc, argv, spawnNs, argv[3], idle);
    if (!std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return Desktop(argc, argv, spawnNs, argv[3], idle);
  }
  QCoreApplication parent(argc, argv);
  return Compare(argv[0], argc > 1 ? std::atoi(argv[1]) : 60);
}
