// How exactly the program keeps its delays, in real time over a pseudo-terminal against the
// modem simulator, measured on the simulator's clock: ring to dial (minutes x 60 + 2 s), busy
// to redial (the 330 ms cancel sequence plus the same), dial to the time-out's carriage return
// (29.7 s + 220 ms), and that carriage return to the re-arm's "AT" (110 ms + 1 s).
// Prints the median and the worst error of each; it is no test.
//   timing_fidelity_bench [cycles=20] [minutes=0]
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Program.h"
#include "comm/QtSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/support/ModemSimProcess.h"
#include "tests/support/QtWait.h"
#include "tests/support/RecordingApplication.h"

namespace {

using zonbel::test::ModemSimProcess;

struct Bench {
  zonbel::QtEventLoop loop;
  std::filesystem::path folder;
  std::unique_ptr<ModemSimProcess> sim;

  bool waitFor(const std::function<bool()>& done, double seconds) {
    return zonbel::test::WaitFor(loop, done, zonbel::Millis(static_cast<long>(seconds * 1000)));
  }
  std::size_t count(const std::string& kind) const { return sim->events(kind).size(); }
  double last(const std::string& kind) const { return sim->events(kind).back().seconds; }
  // The last "AT" that armed ring reporting (dial commands are commands too).
  double lastArm() const {
    double at = 0;
    for (const auto& e : sim->events("CMD"))
      if (e.detail == "AT") at = e.seconds;
    return at;
  }
};

void report(const char* what, double exact, std::vector<double> measured) {
  std::vector<double> errors;
  for (double m : measured) errors.push_back((m - exact) * 1000);
  std::sort(errors.begin(), errors.end());
  double worst = 0;
  for (double e : errors) worst = std::max(worst, std::fabs(e));
  std::printf("%-28s exact %8.3f s  median error %+6.1f ms  worst %6.1f ms  (%zu)\n", what,
              exact, errors[errors.size() / 2], worst, errors.size());
}

int fail(int cycle, const char* what) {
  std::fprintf(stderr, "cycle %d: no %s in time\n", cycle, what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  int cycles = argc > 1 ? std::atoi(argv[1]) : 20;
  int minutes = argc > 2 ? std::atoi(argv[2]) : 0;
  Bench b;
  char pattern[] = "/tmp/zonbel-timing-XXXXXX";
  b.folder = ::mkdtemp(pattern);
  b.sim = std::make_unique<ModemSimProcess>(b.loop, b.folder / "COM2",
                                            QStringList{"--dial", "ask"});
  if (!b.sim->started()) return 1;

  zonbel::test::RecordingApplication app(b.loop, (b.folder / "zonbel").string());
  b.loop.setExceptionDisplay([&](const std::exception& e) { app.ShowException(e); });
  zonbel::QtSerialLine line(b.loop, b.folder.string());
  zonbel::ProgramWide programWide;
  zonbel::Program program({b.loop, app, line, programWide});
  zonbel::TForm1& form = program.Form1;
  form.RingsToTrigger.setText("1");
  form.Minutes.setText(std::to_string(minutes));
  b.loop.dispatch([&] { form.BitBtn2.Click(); });

  const double countdown = minutes * 60 + 2;
  std::map<std::string, std::vector<double>> got;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    std::size_t dials = b.count("DIAL"), cancels = b.count("CANCEL");
    int arms = b.sim->count("CMD", "AT");
    b.sim->command("ring");
    if (!b.waitFor([&] { return b.count("DIAL") == dials + 1; }, countdown + 5))
      return fail(cycle, "dial");
    got["ring to dial"].push_back(b.last("DIAL") - b.last("RING"));
    b.sim->command("answer busy");
    if (!b.waitFor([&] { return b.count("DIAL") == dials + 2; }, countdown + 5))
      return fail(cycle, "redial");
    got["busy to redial"].push_back(b.last("DIAL") - b.last("RESULT"));
    if (!b.waitFor([&] { return b.count("CANCEL") == cancels + 1; }, 35))
      return fail(cycle, "time-out");
    got["dial to time-out CR"].push_back(b.last("CANCEL") - b.last("DIAL"));
    if (!b.waitFor([&] { return b.sim->count("CMD", "AT") > arms; }, 5))
      return fail(cycle, "re-arm");
    got["time-out CR to re-arm AT"].push_back(b.lastArm() - b.last("CANCEL"));
    b.waitFor([&] { return form.Panel1.Caption() == " Waiting For A Call"; }, 12);
    // Let the ring burst end, as it would between two real calls.
    b.waitFor([] { return false; }, 6);
  }
  std::printf("%d cycles, %d minute(s) to wait\n", cycles, minutes);
  report("ring to dial", countdown, got["ring to dial"]);
  report("busy to redial", countdown + 0.33, got["busy to redial"]);
  report("dial to time-out CR", 29.92, got["dial to time-out CR"]);
  report("time-out CR to re-arm AT", 1.11, got["time-out CR to re-arm AT"]);
  std::filesystem::remove_all(b.folder);
  return app.boxes.empty() ? 0 : 1;
}
