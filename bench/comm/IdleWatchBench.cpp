// Idle cost of watch mode: the real serial line and the modem, armed for rings on a silent
// pseudo-terminal, for N seconds (default 60) on each program's loop (Qt's, then epoll's).
// Prints the processor time and the wake-ups (voluntary context switches) the process spent
// meanwhile; the goal is none of its own.
//   comm_idle_watch_bench [SECONDS]
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "bench/comm/BenchLine.h"
#include "tests/support/ProcessUsage.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
    return 2;
  }
  for (auto kind : {zonbel::bench::LoopKind::Qt, zonbel::bench::LoopKind::Posix}) {
    zonbel::bench::BenchLine bench(kind);
    bench.arm(99);
    auto before = zonbel::test::UsageNow();
    zonbel::bench::RunFor(bench.loop, std::chrono::seconds(seconds));
    auto after = zonbel::test::UsageNow();
    double cpu = std::chrono::duration<double>(after.cpu - before.cpu).count();
    long wakeups = after.voluntarySwitches - before.voluntarySwitches;
    std::printf("idle watch on a silent pty for %d s (armed, termios line + modem layer, %s)\n",
                seconds, zonbel::bench::NameOf(kind));
    std::printf("  cpu time:                     %.6f s (%.4f%% of one core)\n", cpu,
                100.0 * cpu / seconds);
    std::printf("  voluntary context switches:   %ld (the benchmark's own end-of-span timer: 1)\n",
                wakeups);
    std::printf("  involuntary context switches: %ld\n",
                after.involuntarySwitches - before.involuntarySwitches);
  }
  return 0;
}
