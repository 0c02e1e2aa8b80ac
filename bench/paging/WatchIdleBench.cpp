// Idle cost of watch mode: the whole program armed on a pseudo-terminal whose modem (a child
// process) answers "AT", for N seconds (default 610: ten minutes and the liveness check that
// falls due then). Prints the processor time and the wake-ups (voluntary context switches) of
// this process, per run and per hour, and how many checks the modem answered. It is no test.
//   paging_watch_idle_bench [SECONDS]
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "bench/paging/BenchProgram.h"
#include "tests/support/ProcessUsage.h"

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  int seconds = argc > 1 ? std::atoi(argv[1]) : 610;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
    return 2;
  }
  zonbel::bench::BenchProgram bench;
  if (!bench.startWatching()) {
    std::fprintf(stderr, "the program did not start watching: %s\n", bench.status().c_str());
    return 1;
  }
  int armingAnswers = bench.modem.answered();
  auto before = zonbel::test::UsageNow();
  zonbel::test::RunFor(bench.loop, zonbel::Millis(seconds * 1000L));
  auto after = zonbel::test::UsageNow();
  int checks = bench.modem.answered() - armingAnswers;

  double cpu = std::chrono::duration<double>(after.cpu - before.cpu).count();
  long wakeups = after.voluntarySwitches - before.voluntarySwitches;
  double perHour = 3600.0 / seconds;
  std::printf("watch mode, idle for %d s on a pty, liveness checks answered: %d\n", seconds,
              checks);
  std::printf("  cpu time:             %.6f s  (%.6f s per hour)\n", cpu, cpu * perHour);
  std::printf("  wake-ups (voluntary): %ld  (%.1f per hour; the run's own end timer: 1)\n",
              wakeups, static_cast<double>(wakeups) * perHour);
  std::printf("  involuntary switches: %ld\n",
              after.involuntarySwitches - before.involuntarySwitches);
  std::printf("  status at the end:    \"%s\"\n", bench.status().c_str());
  return bench.status() == " Waiting For A Call" && bench.app.boxes.empty() ? 0 : 1;
}
