// The headless program beside the serial daemons it sits with: zonbeld and zonbel --headless
// against mgetty, each started from exec on a pseudo-terminal whose far end answers OK to
// every AT command. At 2.5 s after exec (well after each has armed itself and is waiting for
// a call): resident memory, unique memory (USS) and the processor time since exec. Beside them
// a bare Qt Core program that only waits (bench/app/BareCoreProgram.cpp): the part of the
// figures that is Qt's and its libraries', whatever the program does. They run in turn, round
// after round; the figures are medians and the ratios pair by pair.
// Without mgetty (apt-get install mgetty) the program's figures are printed alone. Needs root
// for mgetty's lock and device. Prints figures; it is no test.
//   app_daemon_footprint_bench [rounds=7]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/app/PtyAnswerer.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Ratio.h"

namespace {

using zonbel::bench::ChildFigures;
using zonbel::bench::ChildProcess;
using zonbel::bench::PtyAnswerer;
namespace fs = std::filesystem;

constexpr double kSampleAtMs = 2500;
constexpr const char* kMgetty = "/sbin/mgetty";

struct Contender {
  std::string name;
  std::vector<std::string> arguments;                 // the device or the folder goes at the end
  enum class Line { InFolder, BelowDev, None } line;  // zonbel's COM2 link, mgetty's device
};

struct Run {
  bool armed = false;
  ChildFigures figures;
};

// One start: the line, the program on it, the commands answered until the moment of sampling.
Run RunOnce(const Contender& contender, const fs::path& folder) {
  Run run;
  PtyAnswerer modem;
  if (!modem.ok()) return run;
  std::vector<std::string> arguments = contender.arguments;
  fs::path link;
  if (contender.line == Contender::Line::BelowDev) {
    const std::string name = "ttyZB" + std::to_string(::getpid());
    link = fs::path("/dev") / name;
    arguments.push_back(name);
  } else if (contender.line == Contender::Line::InFolder) {
    link = folder / "COM2";
    arguments.insert(arguments.end(), {"--config-dir", folder.string()});
  }
  std::error_code error;
  if (!link.empty()) {
    fs::remove(link, error);
    fs::create_symlink(modem.device(), link, error);
    if (error) return run;
  }
  int answered = 0;
  {
    ChildProcess child(arguments, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    if (child.started()) {
      while (zonbel::bench::MsSince(child.spawnedAt()) < kSampleAtMs)
        answered += modem.serve(
            static_cast<int>(kSampleAtMs - zonbel::bench::MsSince(child.spawnedAt())) + 1);
      const bool wantsLine = contender.line != Contender::Line::None;
      run.armed = (answered > 0 || !wantsLine) && child.running();
      if (run.armed) run.figures = child.figures();
    }
  }
  if (!link.empty()) fs::remove(link, error);
  return run;
}

void PrintAlone(const std::string& what, const std::vector<double>& values, const char* unit) {
  std::printf("%-46s program %8.3f %s\n", what.c_str(), zonbel::bench::Median(values), unit);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: %s [rounds]\n", argv[0]);
    return 2;
  }
  const bool haveMgetty = ::access(kMgetty, X_OK) == 0;
  using Line = Contender::Line;
  std::vector<Contender> contenders = {
      {"zonbeld", {ZONBELD_PROGRAM}, Line::InFolder},
      {"zonbel --headless", {ZONBEL_PROGRAM, "--headless"}, Line::InFolder},
      {"floor: bare Qt Core program", {BARE_CORE_PROGRAM}, Line::None}};
  if (haveMgetty) contenders.push_back({"mgetty", {kMgetty, "-x", "0"}, Line::BelowDev});
  std::vector<std::vector<Run>> runs(contenders.size());
  const fs::path folder =
      fs::temp_directory_path() / ("zonbel-footprint-" + std::to_string(::getpid()));
  for (int round = -1; round < rounds; ++round) {  // the first fills the page cache: not counted
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      const Run run = RunOnce(contenders[i], folder);
      if (round < 0) continue;
      runs[i].push_back(run);
      if (!runs[i].back().armed)
        std::fprintf(stderr, "%s did not arm\n", contenders[i].name.c_str());
    }
  }
  fs::remove_all(folder);
  std::printf("headless, %d rounds, figures at %.1f s after exec; anchor: %s\n", rounds,
              kSampleAtMs / 1000,
              haveMgetty ? "mgetty waiting on a pty" : "none (mgetty is not installed)");
  for (std::size_t i = 0; i + (haveMgetty ? 1 : 0) < contenders.size(); ++i) {
    zonbel::bench::Paired resident, unique, cpu;
    std::vector<double> alone[3];
    for (int round = 0; round < rounds; ++round) {
      const Run& mine = runs[i][static_cast<std::size_t>(round)];
      if (!mine.armed) continue;
      if (!haveMgetty) {
        alone[0].push_back(mine.figures.residentMb);
        alone[1].push_back(mine.figures.uniqueMb);
        alone[2].push_back(mine.figures.cpuMs);
        continue;
      }
      const Run& anchor = runs.back()[static_cast<std::size_t>(round)];
      if (!anchor.armed) continue;
      resident.add(mine.figures.residentMb, anchor.figures.residentMb);
      unique.add(mine.figures.uniqueMb, anchor.figures.uniqueMb);
      cpu.add(mine.figures.cpuMs, anchor.figures.cpuMs);
    }
    const std::string& name = contenders[i].name;
    if (!haveMgetty) {
      PrintAlone(name + ", resident memory once armed", alone[0], "MB");
      PrintAlone(name + ", unique memory (USS)", alone[1], "MB");
      PrintAlone(name + ", CPU from exec to 2.5 s", alone[2], "ms");
      continue;
    }
    zonbel::bench::PrintPaired(name + ", resident memory once armed", resident, "MB", 3.0);
    zonbel::bench::PrintPaired(name + ", unique memory (USS)", unique, "MB", 4.0);
    zonbel::bench::PrintPaired(name + ", CPU from exec to 2.5 s", cpu, "ms", 2.0);
  }
  return 0;
}
