// How exactly the program keeps its delays: the whole program, its windows shown (under X
// where a display exists, else offscreen), on its real serial line to a pseudo-terminal whose
// far end this bench serves as a modem from a thread of its own, stamping each line the
// program sends in microseconds as it is read. Per cycle: ring to dial (minutes x 60 + 2 s),
// busy to the dial-cancel's carriage return (220 ms), busy to the redial (the 330 ms cancel
// sequence plus the countdown), dial to the time-out's carriage return (29.7 s + 220 ms), and
// that carriage return to the re-arm's "AT" (110 ms + 1 s). The same cycles are played first
// against a bare responder with exact deadlines (the machine's and the harness's own floor),
// then against the program; the program is judged by its excess over that reference in the
// same run. Prints the median and the worst error of each beside the goals; it is no test.
//   timing_fidelity_bench [--cycles N=20] [--minutes M=0] [--load N=0] [--reference 1]
//   (--load runs N busy processes meanwhile; --reference 1 plays the reference alone)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/Program.h"
#include "bench/paging/ExactReference.h"
#include "bench/paging/StampingModem.h"
#include "bench/ui/BenchApplication.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/support/TempDir.h"
#include "ui/Windows.h"

namespace {

using zonbel::bench::Micros;
using zonbel::bench::StampingModem;
using zonbel::bench::SentLine;

constexpr double kGoalMedianMs = 0.5;
constexpr double kGoalWorstMs = 3.0;
constexpr std::chrono::milliseconds kBusyAfterDial{500};

struct Options {
  int cycles = 20;
  int minutes = 0;
  int load = 0;
  bool reference = false;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const int value = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--cycles") == 0) options.cycles = value;
    else if (std::strcmp(argv[i], "--minutes") == 0) options.minutes = value;
    else if (std::strcmp(argv[i], "--load") == 0) options.load = value;
    else if (std::strcmp(argv[i], "--reference") == 0) options.reference = value != 0;
  }
  return options;
}

bool isDial(const std::string& line) { return line.rfind("ATDT", 0) == 0; }
bool isBareReturn(const std::string& line) { return line.empty(); }
bool isArm(const std::string& line) { return line == "AT"; }

double seconds(Micros from, Micros to) { return std::chrono::duration<double>(to - from).count(); }

struct Delays {
  std::map<std::string, std::vector<double>> measured;
  std::map<std::string, double> exact;
  std::vector<std::string> order;
  void add(const std::string& what, double exactSeconds, double got) {
    if (!exact.count(what)) order.push_back(what);
    exact[what] = exactSeconds;
    measured[what].push_back(got);
  }
};

// The script the modem side plays, cycle by cycle; false when the program missed a step.
bool missed(int cycle, const char* step) {
  std::fprintf(stderr, "cycle %d: no %s in time\n", cycle + 1, step);
  return false;
}

bool playCycles(StampingModem& modem, const Options& options, Delays& delays) {
  const double countdown = options.minutes * 60 + 2;
  const auto limit = std::chrono::seconds(options.minutes * 60 + 40);
  SentLine line;
  if (!modem.next(isArm, line, limit)) return missed(-1, "first AT");  // watching has begun
  // The first ring comes once the window has settled into watching, as a real one would.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  for (int cycle = 0; cycle < options.cycles; ++cycle) {
    const Micros ring = modem.reply("RING");
    if (!modem.next(isDial, line, limit)) return missed(cycle, "dial");
    delays.add("ring to dial", countdown, seconds(ring, line.at));
    // A modem hears a busy tone a while after dialling, never at once: the reply does not come
    // while the program is still busy with the dial's own window changes.
    std::this_thread::sleep_for(kBusyAfterDial);
    const Micros busy = modem.reply("BUSY");
    if (!modem.next(isBareReturn, line, limit)) return missed(cycle, "cancel CR");
    delays.add("busy to cancel CR", 0.22, seconds(busy, line.at));
    if (!modem.next(isDial, line, limit)) return missed(cycle, "redial");
    delays.add("busy to redial", countdown + 0.33, seconds(busy, line.at));
    const Micros dial = line.at;
    if (!modem.next(isBareReturn, line, limit)) return missed(cycle, "time-out CR");
    delays.add("dial to time-out CR", 29.92, seconds(dial, line.at));
    const Micros timedOut = line.at;
    if (!modem.next(isArm, line, limit)) return missed(cycle, "re-arm AT");
    delays.add("time-out CR to re-arm AT", 1.11, seconds(timedOut, line.at));
    std::fprintf(stderr, "cycle %d of %d done\n", cycle + 1, options.cycles);
    // Let the ring burst end, as it would between two real calls.
    std::this_thread::sleep_for(std::chrono::seconds(7));
  }
  return true;
}

struct Errors {
  double median = 0;  // ms, signed
  double worst = 0;   // ms, the largest in size
  std::size_t count = 0;
};

Errors errorsOf(const Delays& delays, const std::string& what) {
  std::vector<double> errors;
  for (double m : delays.measured.at(what)) errors.push_back((m - delays.exact.at(what)) * 1000);
  std::sort(errors.begin(), errors.end());
  Errors result;
  for (double e : errors) result.worst = std::max(result.worst, std::fabs(e));
  result.median = errors[errors.size() / 2];
  result.count = errors.size();
  return result;
}

// Each delay's error; beside a reference, also the program's excess over it, which the goals
// judge (the reference's own error is the machine's, not the program's).
void report(const Delays& delays, const Delays* reference) {
  for (const std::string& what : delays.order) {
    const Errors mine = errorsOf(delays, what);
    std::printf("%-26s exact %8.3f s  median error %+7.3f ms  worst %6.3f ms  (%zu)", what.c_str(),
                delays.exact.at(what), mine.median, mine.worst, mine.count);
    if (!reference || !reference->measured.count(what)) {
      std::printf("\n");
      continue;
    }
    const Errors floor = errorsOf(*reference, what);
    const double medianExcess = mine.median - floor.median;
    const double worstExcess = mine.worst - floor.worst;
    const bool met = std::fabs(medianExcess) < kGoalMedianMs && worstExcess < kGoalWorstMs;
    std::printf(
        "  reference %+7.3f / %6.3f ms  excess %+7.3f / %+7.3f ms  goal < %.1f / < %.0f ms: "
        "%s\n",
        floor.median, floor.worst, medianExcess, worstExcess, kGoalMedianMs, kGoalWorstMs,
        met ? "ok" : "MISSED");
  }
}

std::vector<pid_t> startLoad(int processes) {
  std::vector<pid_t> busy;
  for (int i = 0; i < processes; ++i) {
    pid_t child = ::fork();
    if (child == 0) {
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    busy.push_back(child);
  }
  return busy;
}

void stopLoad(const std::vector<pid_t>& busy) {
  for (pid_t child : busy) ::kill(child, SIGKILL);
  for (pid_t child : busy) ::waitpid(child, nullptr, 0);
}

void printHeading(const Options& options, const char* what) {
  std::printf("%d cycles, %d minute(s) to wait, %d busy processes, %s\n", options.cycles,
              options.minutes, options.load, what);
}

bool finish(bool played) {
  if (!played) std::fprintf(stderr, "a step of the cycle did not come\n");
  return played;
}

bool runReference(const Options& options, Delays& delays) {
  const zonbel::test::TempDir tempDir{"zonbel-timing"};
  const std::filesystem::path& folder = tempDir.path();
  bool played = false;
  {
    StampingModem modem(folder / "COM2");
    if (!modem.ok()) return false;
    const pid_t responder = zonbel::bench::StartExactReference((folder / "COM2").string(), options.minutes);
    const std::vector<pid_t> busy = startLoad(options.load);
    played = playCycles(modem, options, delays);
    stopLoad(busy);
    stopLoad({responder});
  }
  printHeading(options, "exact-deadline reference");
  return finish(played);
}

bool runProgram(int argc, char** argv, const Options& options, Delays& delays) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qapp(argc, argv);
  zonbel::QtEventLoop loop;
  zonbel::bench::BenchApplication application(loop);
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  StampingModem modem(application.folder() / "COM2");
  if (!modem.ok()) return false;
  zonbel::TermiosSerialLine line(loop, application.folder().string());
  zonbel::ProgramWide programWide;
  zonbel::Program program({loop, application, line, programWide});
  zonbel::ui::Windows windows(program, loop, application);
  windows.showMainWindow();
  zonbel::TForm1& form = program.Form1;
  form.RingsToTrigger.setText("1");
  form.Minutes.setText(std::to_string(options.minutes));
  form.WhichCom.setText("2");

  const std::vector<pid_t> busy = startLoad(options.load);
  bool played = false;
  std::thread script([&] {
    played = playCycles(modem, options, delays);
    QMetaObject::invokeMethod(&qapp, [&] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.post([&] { form.BitBtn2.Click(); });
  loop.exec();
  script.join();
  stopLoad(busy);
  printHeading(options, qPrintable("the program, platform " + QGuiApplication::platformName()));
  return finish(played);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  Delays reference;
  if (!runReference(options, reference)) return 1;
  if (options.reference) {
    report(reference, nullptr);
    return 0;
  }
  Delays program;
  if (!runProgram(argc, argv, options, program)) return 1;
  std::printf("the reference:\n");
  report(reference, nullptr);
  std::printf("the program, beside the reference:\n");
  report(program, &reference);
  return 0;
}
