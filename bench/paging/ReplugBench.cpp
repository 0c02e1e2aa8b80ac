// From a re-plugged modem to the program armed on it, in real time: the modem on its pty is
// pulled (the child that plays it is killed, so the line hangs up, and the COM2 link goes),
// and after a pause of varying length a new pty is made and COM2 pointed at it. Measures the
// time from the pull to " Modem Lost On COM2" and from the new link to " Waiting For A Call".
// The program tries every 5 s, so the second lies between 0 and 5 s plus the "AT" round trip.
//   paging_replug_bench [CYCLES=10]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/paging/BenchProgram.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("  %-34s min %7.1f ms  median %7.1f ms  max %7.1f ms  (%zu)\n", what, ms.front(),
              ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  int cycles = argc > 1 ? std::atoi(argv[1]) : 10;
  if (cycles <= 0) {
    std::fprintf(stderr, "usage: %s [CYCLES]\n", argv[0]);
    return 2;
  }
  zonbel::bench::BenchProgram bench;
  if (!bench.startWatching()) {
    std::fprintf(stderr, "the program did not start watching: %s\n", bench.status().c_str());
    return 1;
  }
  std::vector<double> noticed, rearmed;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    Clock::time_point pulled = Clock::now();
    bench.modem.unplug();
    if (!bench.waitForStatus(" Modem Lost On COM2", zonbel::Millis(5000))) {
      std::fprintf(stderr, "cycle %d: the loss was not noticed\n", cycle);
      return 1;
    }
    noticed.push_back(Since(pulled));
    // Re-plug at a different moment of the 5-second retry rhythm each time.
    zonbel::test::RunFor(bench.loop, zonbel::Millis(1000 + 5000 * cycle / cycles));
    Clock::time_point plugged = Clock::now();
    bench.modem.plug();
    if (!bench.waitForStatus(" Waiting For A Call", zonbel::Millis(20000))) {
      std::fprintf(stderr, "cycle %d: not armed again: \"%s\"\n", cycle, bench.status().c_str());
      return 1;
    }
    rearmed.push_back(Since(plugged));
  }
  std::printf("%d pulls and re-plugs of the modem on COM2 (a pty link)\n", cycles);
  Report("pull to \" Modem Lost On COM2\"", noticed);
  Report("new link to \" Waiting For A Call\"", rearmed);
  std::printf("  failure boxes shown: %zu (one per pull)\n", bench.app.boxes.size());
  return 0;
}
