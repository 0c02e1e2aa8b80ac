// The main window beside a bare Qt 6 window (bench/ui/BareWindow.cpp): both started from exec
// as a user starts them, round after round in turn, each clocked from the moment of exec to
// the end of its first paint (a probe preloaded into both reports it), and their processor
// time from exec to 2.5 s. On the session's display, else on an Xvfb of the bench's own.
// Prints the medians and the ratios pair by pair; it is no test.
//   ui_main_window_bench [rounds=9] [program=the zonbel built beside it]
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/ChildProcess.h"
#include "bench/support/Ratio.h"
#include "bench/ui/OwnDisplay.h"

namespace {

using zonbel::bench::ChildProcess;
using zonbel::bench::Clock;
namespace fs = std::filesystem;

constexpr double kCpuUntilMs = 2500;

struct Run {
  double firstPaintMs = -1;
  double cpuMs = -1;
};

double ReadStamp(int fd, Clock::time_point spawnedAt) {
  std::string text;
  pollfd said{fd, POLLIN, 0};
  char c = 0;
  while (::poll(&said, 1, 10000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') text += c;
  if (text.empty()) return -1;
  const auto painted = std::chrono::nanoseconds(std::atoll(text.c_str()));
  return std::chrono::duration<double, std::milli>(painted - spawnedAt.time_since_epoch()).count();
}

Run RunOnce(const std::vector<std::string>& arguments, const zonbel::bench::OwnDisplay& display) {
  Run run;
  int painted[2];
  if (::pipe(painted) != 0) return run;
  std::vector<std::string> environment = display.environment();
  environment.push_back(std::string("LD_PRELOAD=") + FIRST_PAINT_PROBE);
  environment.push_back("ZONBEL_FIRST_PAINT_FD=" + std::to_string(painted[1]));
  {
    ChildProcess child(arguments, environment);
    ::close(painted[1]);
    if (child.started()) {
      run.firstPaintMs = ReadStamp(painted[0], child.spawnedAt());
      const double left = kCpuUntilMs - zonbel::bench::MsSince(child.spawnedAt());
      if (left > 0) ::poll(nullptr, 0, static_cast<int>(left));
      if (child.running()) run.cpuMs = child.figures().cpuMs;
    }
  }
  ::close(painted[0]);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: %s [rounds]\n", argv[0]);
    return 2;
  }
  const std::string programFile = argc > 2 ? argv[2] : ZONBEL_PROGRAM;
  const zonbel::bench::OwnDisplay display;
  const fs::path folder =
      fs::temp_directory_path() / ("zonbel-window-" + std::to_string(::getpid()));
  zonbel::bench::Paired paint, cpu;
  // A first round is not counted: it fills the page cache, and the program's font cache when
  // this is its first start.
  for (int round = -1; round < rounds; ++round) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const Run bare = RunOnce({BARE_WINDOW}, display);
    const Run program = RunOnce({programFile, "--config-dir", folder.string()}, display);
    if (bare.firstPaintMs < 0 || program.firstPaintMs < 0 || bare.cpuMs < 0 || program.cpuMs < 0) {
      std::fprintf(stderr, "round %d: a window did not paint or ended early\n", round + 1);
      continue;
    }
    if (round < 0) continue;
    paint.add(program.firstPaintMs, bare.firstPaintMs);
    cpu.add(program.cpuMs, bare.cpuMs);
  }
  fs::remove_all(folder);
  std::printf("the main window beside a bare Qt 6 window, %d rounds, on %s\n", rounds,
              display.description().c_str());
  zonbel::bench::PrintPaired("window, exec to first paint", paint, "ms", 1.10);
  zonbel::bench::PrintPaired("window, CPU from exec to 2.5 s", cpu, "ms", 1.15);
  return 0;
}
