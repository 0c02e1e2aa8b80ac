// Latency from a RING written at the far end of a pseudo-terminal to the OnModemRing handler,
// over N rings (default 1000), on each program's loop (Qt's, then epoll's): minimum, median,
// 99th percentile and maximum. A second thread plays the far end, so each ring finds the
// program asleep in its loop as in watch mode.
//   comm_ring_latency_bench [RINGS]
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "bench/comm/BenchLine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rings {
  explicit Rings(int count) : sentAt(static_cast<std::size_t>(count)) {}
  std::vector<Clock::time_point> sentAt;
  std::vector<double> latencyMicros;
  std::atomic<int> handled{0};
};

// Writes the rings one at a time, each a few milliseconds after the last one was handled.
void PlayFarEnd(const zonbel::bench::FarEnd& far, Rings& rings) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gapMicros(2000, 5000);
  for (int i = 0; i < static_cast<int>(rings.sentAt.size()); ++i) {
    for (int seen; (seen = rings.handled.load(std::memory_order_acquire)) < i;)
      rings.handled.wait(seen, std::memory_order_acquire);
    std::this_thread::sleep_for(std::chrono::microseconds(gapMicros(random)));
    rings.sentAt[static_cast<std::size_t>(i)] = Clock::now();
    far.send("\r\nRING\r\n");
  }
}

double Percentile(const std::vector<double>& sorted, double fraction) {
  std::size_t rank = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()) + 0.999999);
  return sorted[std::min(sorted.size(), std::max<std::size_t>(rank, 1)) - 1];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: %s [RINGS]\n", argv[0]);
    return 2;
  }
  for (auto kind : {zonbel::bench::LoopKind::Qt, zonbel::bench::LoopKind::Posix}) {
    zonbel::bench::BenchLine bench(kind);
    // More rings than will come, so the modem layer never answers in the middle.
    bench.arm(count + 1);
    Rings rings(count);
    bench.modem.OnModemRing = [&] {
      int i = rings.handled.load(std::memory_order_relaxed);
      auto latency = Clock::now() - rings.sentAt[static_cast<std::size_t>(i)];
      rings.latencyMicros.push_back(std::chrono::duration<double, std::micro>(latency).count());
      rings.handled.store(i + 1, std::memory_order_release);
      rings.handled.notify_one();
    };
    std::thread farEnd(PlayFarEnd, std::cref(bench.far), std::ref(rings));
    bench.loop.runUntil([&] { return rings.handled.load() == count; });
    farEnd.join();
    std::vector<double> sorted = rings.latencyMicros;
    std::sort(sorted.begin(), sorted.end());
    std::printf("RING at the pty's far end -> OnModemRing handler, %d rings, %s\n", count,
                zonbel::bench::NameOf(kind));
    std::printf("  min    %8.1f us\n", sorted.front());
    std::printf("  median %8.1f us\n", Percentile(sorted, 0.5));
    std::printf("  p99    %8.1f us\n", Percentile(sorted, 0.99));
    std::printf("  max    %8.1f us\n", sorted.back());
  }
  return 0;
}
