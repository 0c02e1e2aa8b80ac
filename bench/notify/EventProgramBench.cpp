// What the event program costs the watch, each figure beside an anchor measured in the same
// run on the same machine:
// - CPU per event (this program's and its children's, user and system): the event program
//   `/bin/true` run through the event feed, against posix_spawn of `/bin/true` and waitpid
//   alone;
// - RING to the event program's start: a RING written at a pseudo-terminal's far end until
//   the started program reads the monotonic clock, through the modem and the event feed,
//   against a responder that posix_spawns the same program from the same modem's ring;
// - the loop's own CPU while the event program writes without end (`yes`, its output read up
//   to its cap and then its pipe closed) against the event program `sleep`, which writes
//   nothing: one event every 100 ms for two seconds.
// It fails (exit 1, the reason on standard error) when it cannot measure: a run that does
// not start or fails, or a figure that did not come.
//   event_program_bench [EVENTS]      (default 300)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/EventFeed.h"
#include "bench/comm/BenchLine.h"
#include "bench/support/Ratio.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void CannotMeasure(const std::string& why) {
  std::fprintf(stderr, "event_program_bench: cannot measure: %s\n", why.c_str());
  std::exit(1);
}

zonbel::OptInSettings RunningProgram(const std::string& program) {
  zonbel::OptInSettings settings;
  settings.onEvent = program;
  return settings;
}

// Any trouble of the event program spoils the figures: the bench stops with it.
zonbel::EventFeedOutputs FailOnTrouble() {
  zonbel::EventFeedOutputs outputs;
  // Troubles are events of their own, which the history hook sees as every event.
  outputs.history = [](const zonbel::NotifyEvent& event) {
    if (event.id == "event-program-trouble") CannotMeasure(event.text);
  };
  outputs.standardError = [](const std::string&) {};
  return outputs;
}

zonbel::EventProgram& ProgramOf(zonbel::EventFeed& feed) {
  if (!feed.program()) CannotMeasure("the event feed made no event program");
  return *feed.program();
}

double SelfCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  double total = 0;
  for (const timeval& t : {usage.ru_utime, usage.ru_stime})
    total += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  return total;
}

double CpuSeconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    ::getrusage(who, &usage);
    for (const timeval& t : {usage.ru_utime, usage.ru_stime})
      total += static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  }
  return total;
}

pid_t Spawn(const char* path, char* const* environment) {
  pid_t pid = -1;
  char* argv[] = {const_cast<char*>(path), nullptr};
  if (::posix_spawn(&pid, path, nullptr, nullptr, argv, environment) != 0) return -1;
  return pid;
}

double AnchorCpuPerEvent(int events) {
  char* environment[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
  double before = CpuSeconds();
  for (int i = 0; i < events; ++i) ::waitpid(Spawn("/bin/true", environment), nullptr, 0);
  return (CpuSeconds() - before) / events;
}

double ProgramCpuPerEvent(int events) {
  zonbel::QtEventLoop loop;
  zonbel::EventFeed feed(loop, RunningProgram("/bin/true"), FailOnTrouble());
  int ended = 0;
  ProgramOf(feed).onRunEnded = [&] { ++ended; };
  double before = CpuSeconds();
  for (int i = 0; i < events; ++i) {
    feed.tell({zonbel::EventKind::Dialed, "Dialed Pager"});
    loop.runUntil([&] { return ended > i; });
  }
  return (CpuSeconds() - before) / events;
}

struct Latencies {
  std::vector<double> micros;
  std::atomic<int> handled{0};
};

// The far end: one RING at a time, a few milliseconds after the last one's program started.
void PlayFarEnd(const zonbel::bench::FarEnd& far, int rings, std::vector<Clock::time_point>& sentAt,
                std::atomic<int>& handled) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gapMicros(2000, 5000);
  for (int i = 0; i < rings; ++i) {
    for (int seen; (seen = handled.load(std::memory_order_acquire)) < i;)
      handled.wait(seen, std::memory_order_acquire);
    std::this_thread::sleep_for(std::chrono::microseconds(gapMicros(random)));
    sentAt[static_cast<std::size_t>(i)] = Clock::now();
    far.send("\r\nRING\r\n");
  }
}

std::vector<long long> Stamps(const std::string& path) {
  std::vector<long long> stamps;
  std::ifstream in(path);
  for (long long stamp; in >> stamp;) stamps.push_back(stamp);
  return stamps;
}

// Latencies from each RING to its program's own clock reading, in microseconds.
std::vector<double> RingToStart(int rings, bool throughTheFeed, const std::string& stamper) {
  zonbel::bench::BenchLine bench;
  bench.arm(rings + 1);
  std::string stampFile = (bench.folder.path() / "stamps").string();
  ::setenv("ZONBEL_BENCH_STAMP", stampFile.c_str(), 1);
  std::string stampVariable = "ZONBEL_BENCH_STAMP=" + stampFile;
  char* responderEnvironment[] = {const_cast<char*>(stampVariable.c_str()), nullptr};
  std::vector<Clock::time_point> sentAt(static_cast<std::size_t>(rings));
  std::atomic<int> handled{0};
  auto done = [&] {
    handled.fetch_add(1, std::memory_order_release);
    handled.notify_one();
  };
  std::unique_ptr<zonbel::EventFeed> feed;
  int ringCount = 0;
  if (throughTheFeed) {
    feed =
        std::make_unique<zonbel::EventFeed>(bench.loop, RunningProgram(stamper), FailOnTrouble());
    ProgramOf(*feed).onRunEnded = done;
    bench.modem.OnModemRing = [&] {
      ++ringCount;
      feed->tell({zonbel::EventKind::Ring,
                  std::to_string(ringCount) + " Ring(s) Detected",
                  {},
                  ringCount});
    };
  } else {
    bench.modem.OnModemRing = [&] {
      ::waitpid(Spawn(stamper.c_str(), responderEnvironment), nullptr, 0);
      done();
    };
  }
  std::thread farEnd(PlayFarEnd, std::cref(bench.far), rings, std::ref(sentAt), std::ref(handled));
  bench.loop.runUntil([&] { return handled.load() == rings; });
  farEnd.join();
  std::vector<long long> stamps = Stamps(stampFile);
  std::vector<double> micros;
  for (std::size_t i = 0; i < stamps.size() && i < sentAt.size(); ++i) {
    long long sent =
        std::chrono::duration_cast<std::chrono::nanoseconds>(sentAt[i].time_since_epoch()).count();
    micros.push_back(static_cast<double>(stamps[i] - sent) / 1000.0);
  }
  if (micros.size() != static_cast<std::size_t>(rings))
    CannotMeasure("the stamper left " + std::to_string(stamps.size()) + " stamps for " +
                  std::to_string(rings) + " rings");
  std::sort(micros.begin(), micros.end());
  return micros;
}

// This process's CPU, in milliseconds, over two seconds of one event every 100 ms run by
// `program` (an event program that ends on its own or at its broken pipe).
double LoopCpuBeside(const std::string& program) {
  zonbel::QtEventLoop loop;
  zonbel::EventFeed feed(loop, RunningProgram(program), FailOnTrouble());
  ProgramOf(feed);
  int sent = 0;
  zonbel::EventLoop::TimerId events = loop.startTimer(std::chrono::milliseconds(100), true, [&] {
    ++sent;
    feed.tell({zonbel::EventKind::Dialed, "Dialed Pager"});
  });
  double before = SelfCpuSeconds();
  loop.runUntil([&] { return sent >= 20; });
  loop.stopTimer(events);
  double used = SelfCpuSeconds() - before;
  ProgramOf(feed).EndAllRuns();
  return used * 1e3;
}

double Percentile90(const std::vector<double>& sorted) {
  return sorted.empty() ? 0 : sorted[sorted.size() * 9 / 10];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int events = argc > 1 ? std::atoi(argv[1]) : 300;
  if (events <= 0) {
    std::fprintf(stderr, "usage: %s [EVENTS]\n", argv[0]);
    return 2;
  }
  // Warm both paths (page cache, the loader) before measuring either.
  AnchorCpuPerEvent(20);
  ProgramCpuPerEvent(20);
  double anchorCpu = AnchorCpuPerEvent(events);
  double programCpu = ProgramCpuPerEvent(events);
  std::printf("CPU per event, %d events (this process and its children)\n", events);
  std::printf("  program  event feed -> /bin/true       %7.3f ms\n", programCpu * 1e3);
  std::printf("  anchor   posix_spawn /bin/true alone   %7.3f ms\n", anchorCpu * 1e3);
  std::printf("  ratio    %.2fx\n", programCpu / anchorCpu);

  const std::string stamper = ZONBEL_BENCH_STAMPER;
  // Taken in turns, so that a change in the machine's load falls on both alike.
  std::vector<double> responder, program;
  for (int round = 0; round < 4; ++round) {
    std::vector<double>& into = round % 2 ? program : responder;
    std::vector<double> got = RingToStart(events / 4 + 1, round % 2 == 1, stamper);
    into.insert(into.end(), got.begin(), got.end());
  }
  std::sort(responder.begin(), responder.end());
  std::sort(program.begin(), program.end());
  std::printf("RING at the pty's far end -> the event program running, %d rings\n", events);
  std::printf("  program  modem, event feed, spawn      median %7.1f us  p90 %7.1f us\n",
              zonbel::bench::Median(program), Percentile90(program));
  std::printf("  anchor   modem, posix_spawn responder  median %7.1f us  p90 %7.1f us\n",
              zonbel::bench::Median(responder), Percentile90(responder));
  std::printf("  ratio    %.2fx (medians)\n",
              zonbel::bench::Median(program) / zonbel::bench::Median(responder));

  zonbel::test::TempDir scripts("zonbel-bench-writer");
  auto write = [&](const std::string& name, const std::string& body) {
    std::string path = (scripts.path() / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  };
  const std::string writer = write("writer", "exec yes");
  const std::string sleeper = write("sleeper", "exec sleep 0.05");
  zonbel::bench::Paired cpu;
  for (int round = 0; round < 3; ++round) cpu.add(LoopCpuBeside(writer), LoopCpuBeside(sleeper));
  std::printf("The loop's CPU over 2 s, an event every 100 ms\n");
  std::printf("  program  event program `yes` (output cut) %7.1f ms\n",
              zonbel::bench::Median(cpu.program));
  std::printf("  anchor   event program `sleep`            %7.1f ms\n",
              zonbel::bench::Median(cpu.anchor));
  std::printf("  ratio    %.2fx (median of pairs)\n", zonbel::bench::Median(cpu.ratios()));
  return 0;
}
