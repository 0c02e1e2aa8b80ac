// The headless program beside the serial daemons it sits with: zonbeld and zonbel --headless
// against mgetty, each started from exec on a pseudo-terminal whose far end answers OK to
// every AT command. At 2.5 s after exec (well after each has armed itself and is waiting for
// a call): resident memory, unique memory (USS) and the processor time since exec. mgetty is
// told to arm its modem with the one "AT" the program sends (-D -m), not its fax set-up. Beside
// them two floors: a plain C++ program with the service's libraries that arms the line and
// waits on it with epoll (bench/app/PlainFloorProgram.cpp), and a bare Qt Core program that
// only waits (bench/app/BareCoreProgram.cpp). They run in turn, round after round; the figures
// are medians and the ratios pair by pair. The programs get a ZONBEL.CFG for port 2 and a COM2
// link to the line. A contender that does not arm in a round is named with why, and the bench
// then fails (exit 1): its figures would measure something else.
// Without mgetty (apt-get install mgetty) the program's figures are printed alone. Needs root
// for mgetty's lock and device. Prints figures; it is no test.
//   app_daemon_footprint_bench [rounds=7]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/app/PtyAnswerer.h"
#include "bench/support/ChildProcess.h"
#include "bench/support/Ratio.h"
#include "settings/ConfigCodec.h"
#include "settings/SettingsRecord.h"

namespace {

using zonbel::bench::ChildFigures;
using zonbel::bench::ChildProcess;
using zonbel::bench::PtyAnswerer;
namespace fs = std::filesystem;

constexpr double kSampleAtMs = 2500;
constexpr const char* kMgetty = "/sbin/mgetty";

struct Contender {
  std::string name;
  std::vector<std::string> arguments;  // the device or the folder goes at the end
  // zonbel's COM2 link and ZONBEL.CFG, mgetty's device below /dev, the floor's device as its
  // argument, or no line at all.
  enum class Line { InFolder, BelowDev, Argument, None } line;
};

struct Run {
  bool armed = false;
  std::string why;  // when not armed
  ChildFigures figures;
};

// The built-in settings (port 2), as the user's OK would have written them.
bool WriteSettings(const fs::path& folder) {
  const zonbel::ConfigBytes bytes = zonbel::EncodeSettings(zonbel::DefaultSettings());
  std::ofstream file(folder / "ZONBEL.CFG", std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::string LastOutput(const fs::path& log) {
  std::ifstream file(log);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (text.size() > 300) text = "..." + text.substr(text.size() - 300);
  return text.empty() ? "(no output)" : text;
}

// Where the line goes: a link the program finds, or an argument.
fs::path PlaceLine(const Contender& contender, const fs::path& folder, const std::string& device,
                   std::vector<std::string>& arguments) {
  switch (contender.line) {
    case Contender::Line::BelowDev: {
      const std::string name = "ttyZB" + std::to_string(::getpid());
      arguments.push_back(name);
      return fs::path("/dev") / name;
    }
    case Contender::Line::InFolder:
      arguments.insert(arguments.end(), {"--config-dir", folder.string()});
      return folder / "COM2";
    case Contender::Line::Argument:
      arguments.push_back(device);
      return {};
    case Contender::Line::None:
      return {};
  }
  return {};
}

// One start: the line, the program on it, the commands answered until the moment of sampling.
Run RunOnce(const Contender& contender, const fs::path& folder) {
  Run run;
  PtyAnswerer modem;
  if (!modem.ok()) return Run{false, "no pseudo-terminal", {}};
  std::vector<std::string> arguments = contender.arguments;
  const fs::path link = PlaceLine(contender, folder, modem.device(), arguments);
  std::error_code error;
  if (!link.empty()) {
    fs::remove(link, error);
    fs::create_symlink(modem.device(), link, error);
    if (error) return Run{false, "cannot link " + link.string() + ": " + error.message(), {}};
  }
  if (contender.line == Contender::Line::InFolder && !WriteSettings(folder))
    return Run{false, "cannot write ZONBEL.CFG in " + folder.string(), {}};
  const fs::path log = folder / "output.log";
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int answered = 0;
  {
    ChildProcess child(arguments, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, logFd);
    if (child.started()) {
      while (zonbel::bench::MsSince(child.spawnedAt()) < kSampleAtMs)
        answered += modem.serve(
            static_cast<int>(kSampleAtMs - zonbel::bench::MsSince(child.spawnedAt())) + 1);
      const bool wantsLine = contender.line != Contender::Line::None;
      const bool running = child.running();
      run.armed = (answered > 0 || !wantsLine) && running;
      if (run.armed) run.figures = child.figures();
      if (!running)
        run.why = "ended before " + std::to_string(kSampleAtMs / 1000) +
                  " s; its output: " + LastOutput(log);
      else if (!run.armed)
        run.why = "sent no AT command to its line; its output: " + LastOutput(log);
    } else {
      run.why = "did not start";
    }
  }
  if (logFd >= 0) ::close(logFd);
  if (!link.empty()) fs::remove(link, error);
  return run;
}

void PrintAlone(const std::string& what, const std::vector<double>& values, const char* unit) {
  std::printf("%-46s program %8.3f %s\n", what.c_str(), zonbel::bench::Median(values), unit);
}

struct Goals {
  double resident, unique, cpu;
};

// The three figures of contender `i` beside those of contender `anchor`, round by round.
void PrintBeside(const std::vector<std::vector<Run>>& runs, const std::string& name, std::size_t i,
                 std::size_t anchor, const std::string& anchorName, Goals goals) {
  zonbel::bench::Paired resident, unique, cpu;
  for (std::size_t round = 0; round < runs[i].size(); ++round) {
    const Run& mine = runs[i][round];
    const Run& theirs = runs[anchor][round];
    if (!mine.armed || !theirs.armed) continue;
    resident.add(mine.figures.residentMb, theirs.figures.residentMb);
    unique.add(mine.figures.uniqueMb, theirs.figures.uniqueMb);
    cpu.add(mine.figures.cpuMs, theirs.figures.cpuMs);
  }
  const std::string beside = " / " + anchorName;
  zonbel::bench::PrintPaired(name + beside + ", resident", resident, "MB", goals.resident);
  zonbel::bench::PrintPaired(name + beside + ", USS", unique, "MB", goals.unique);
  zonbel::bench::PrintPaired(name + beside + ", CPU exec to 2.5 s", cpu, "ms", goals.cpu);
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
      {"plain C++ floor", {PLAIN_FLOOR_PROGRAM}, Line::Argument},
      {"bare Qt Core", {BARE_CORE_PROGRAM}, Line::None}};
  constexpr std::size_t kPlainFloor = 2;
  // Data only, and armed with the one command the program sends.
  if (haveMgetty)
    contenders.push_back(
        {"mgetty", {kMgetty, "-x", "0", "-D", "-m", "\"\" AT OK"}, Line::BelowDev});
  std::vector<std::vector<Run>> runs(contenders.size());
  const fs::path folder =
      fs::temp_directory_path() / ("zonbel-footprint-" + std::to_string(::getpid()));
  bool everyRoundArmed = true;
  for (int round = -1; round < rounds; ++round) {  // the first fills the page cache: not counted
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      const Run run = RunOnce(contenders[i], folder);
      if (!run.armed) {
        std::fprintf(stderr, "%s did not arm: %s\n", contenders[i].name.c_str(), run.why.c_str());
        everyRoundArmed = false;
      }
      if (round >= 0) runs[i].push_back(run);
    }
  }
  fs::remove_all(folder);
  std::printf("headless, %d rounds, figures at %.1f s after exec; anchor: %s\n", rounds,
              kSampleAtMs / 1000,
              haveMgetty ? "mgetty waiting on a pty" : "none (mgetty is not installed)");
  const std::size_t programs = haveMgetty ? contenders.size() - 1 : contenders.size();
  for (std::size_t i = 0; i < programs; ++i) {
    const std::string& name = contenders[i].name;
    if (!haveMgetty) {
      std::vector<double> alone[3];
      for (const Run& run : runs[i]) {
        if (!run.armed) continue;
        alone[0].push_back(run.figures.residentMb);
        alone[1].push_back(run.figures.uniqueMb);
        alone[2].push_back(run.figures.cpuMs);
      }
      PrintAlone(name + ", resident memory once armed", alone[0], "MB");
      PrintAlone(name + ", unique memory (USS)", alone[1], "MB");
      PrintAlone(name + ", CPU from exec to 2.5 s", alone[2], "ms");
      continue;
    }
    PrintBeside(runs, name, i, contenders.size() - 1, "mgetty", {3.0, 4.0, 2.5});
  }
  // How far the program is from what any service with its libraries costs.
  PrintBeside(runs, "zonbeld", 0, kPlainFloor, "plain floor", {1.5, 1.5, 1.5});
  if (!everyRoundArmed) {
    std::fprintf(stderr, "some rounds did not arm: their figures are left out; failing\n");
    return 1;
  }
  return 0;
}
