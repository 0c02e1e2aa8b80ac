// What a running countdown costs: processor time and wake-ups (voluntary context switches) per
// second of the whole process, while the program's main window counts down, against a bare Qt
// window whose label changes once a second on a precise Qt timer. Each runs in a process of its
// own on the platform at hand (QT_QPA_PLATFORM=offscreen works; under X it is the real cost),
// the two in turn for several rounds, so that the ratio is judged against its own spread from
// pair to pair. The goal is a ratio of at most 1.0. Prints figures; it is no test.
//   countdown_wakeups_bench [seconds=10] [rounds=7]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/support/Ratio.h"
#include "bench/ui/WindowedProgram.h"
#include "tests/support/ProcessUsage.h"
#include "tests/support/QtWait.h"

namespace {

constexpr double kGoalRatio = 1.0;

double processCpuMs() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

// The calling thread's voluntary context switches: each one is a sleep, so a wake-up.
long threadWakeups() {
  std::ifstream status("/proc/thread-self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "voluntary_ctxt_switches:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

struct Wakeups {
  double mainThread;  // per second
  double process;     // per second, every thread
  double cpuMs;       // per second, every thread
};

// Counts the wake-ups while `seconds` pass with the loop running. Both sides start half-way
// between two ticks, so the end of the span never falls together with a tick.
template <class RunFor>
Wakeups count(int seconds, RunFor runFor) {
  const long before = threadWakeups();
  const long processBefore = zonbel::test::UsageNow().voluntarySwitches;
  const double cpuBefore = processCpuMs();
  runFor(std::chrono::seconds(seconds));
  const double cpuAfter = processCpuMs();
  const long after = threadWakeups();
  const long processAfter = zonbel::test::UsageNow().voluntarySwitches;
  return Wakeups{static_cast<double>(after - before) / seconds,
                 static_cast<double>(processAfter - processBefore) / seconds,
                 (cpuAfter - cpuBefore) / seconds};
}

Wakeups bareWindow(int argc, char** argv, int seconds) {
  QApplication qapp(argc, argv);
  QLabel label(QStringLiteral("00:00"));
  label.resize(200, 40);
  label.show();
  int left = 99 * 60;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, &label, [&] {
    --left;
    label.setText(QString::asprintf(" Dialout To Pager In %02d:%02d", left / 60, left % 60));
  });
  tick.start(1000);
  QEventLoop settle;
  QTimer::singleShot(2500, &settle, &QEventLoop::quit);
  settle.exec();
  return count(seconds, [](std::chrono::seconds span) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(span.count() * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  });
}

Wakeups programCountdown(int argc, char** argv, int seconds) {
  QApplication qapp(argc, argv);
  zonbel::bench::WindowedProgram windowed;
  zonbel::QtEventLoop& loop = windowed.loop;
  zonbel::TForm1& form = windowed.form();
  // A modem that answers "AT", so that OK takes the program to watch mode, where a countdown
  // runs: the settings fields are hidden there, and no text cursor blinks.
  windowed.wire.responder = [&](std::string_view bytes) {
    if (bytes == "AT\r") windowed.wire.deliver("\r\nOK\r\n");
  };
  form.AutoOK.setEnabled(false);
  form.RingsToTrigger.setText("1");
  form.Minutes.setText("99");
  form.WhichCom.setText("2");
  loop.dispatch([&] { form.BitBtn2.Click(); });
  if (!form.Watching) std::exit(1);
  windowed.wire.deliver("\r\nRING\r\n");
  // The ring's burst timer stops by itself within ten seconds; then the countdown alone runs.
  zonbel::test::RunFor(loop, zonbel::Millis(11500));
  return count(seconds, [&](std::chrono::seconds span) { zonbel::test::RunFor(loop, span); });
}

Wakeups inChild(Wakeups (*measure)(int, char**, int), int argc, char** argv, int seconds) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) std::exit(1);
  std::fflush(stdout);
  pid_t child = ::fork();
  if (child == 0) {
    Wakeups got = measure(argc, argv, seconds);
    [[maybe_unused]] auto written = ::write(pipeEnds[1], &got, sizeof got);
    std::_Exit(0);
  }
  Wakeups got{-1, -1, -1};
  [[maybe_unused]] auto read = ::read(pipeEnds[0], &got, sizeof got);
  ::waitpid(child, nullptr, 0);
  return got;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  if (seconds <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: %s [seconds] [rounds]\n", argv[0]);
    return 2;
  }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  std::printf(
      "a running countdown beside a bare Qt window with a 1 Hz label, %d rounds of %d s "
      "(platform %s)\n",
      rounds, seconds, platform ? platform : "default");
  zonbel::bench::Paired cpu, process, mainThread;
  for (int round = 0; round < rounds; ++round) {
    // Either goes first in turn, so that a drift of the machine's speed falls on both.
    Wakeups bare{}, countdown{};
    if (round % 2) {
      countdown = inChild(programCountdown, argc, argv, seconds);
      bare = inChild(bareWindow, argc, argv, seconds);
    } else {
      bare = inChild(bareWindow, argc, argv, seconds);
      countdown = inChild(programCountdown, argc, argv, seconds);
    }
    if (bare.cpuMs < 0 || countdown.cpuMs < 0) {
      std::fprintf(stderr, "round %d: a side did not run\n", round + 1);
      continue;
    }
    cpu.add(countdown.cpuMs, bare.cpuMs);
    process.add(countdown.process, bare.process);
    mainThread.add(countdown.mainThread, bare.mainThread);
  }
  zonbel::bench::PrintPaired("countdown, CPU per second", cpu, "ms", kGoalRatio);
  // Under X, Qt's connection thread and the main thread share the display's wake-ups in a way
  // that varies from run to run, so the goal is judged on the whole process.
  zonbel::bench::PrintPaired("countdown, wake-ups per second", process, "/s", kGoalRatio);
  zonbel::bench::PrintPaired("countdown, main thread's wake-ups", mainThread, "/s", kGoalRatio);
  return 0;
}
