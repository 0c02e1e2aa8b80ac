// From the ring that decides a call to the page's dial, with the fan-out on (an event program,
// /bin/true, started for each event, and MQTT towards a broker that is not there) beside the
// same with both off. The callers list pages the caller at once, so the time is the program's
// own work on the way: the caller report, the ring, their events and the dial. The whole
// program on the virtual-time loop with an in-memory modem; the figures are the real time of
// handling, in alternating rounds. Prints figures; it is no test.
//   paging_ring_to_dial_bench [calls-per-round=100]
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/EventFeed.h"
#include "app/Program.h"
#include "bench/support/Ratio.h"
#include "comm/MemoryWire.h"
#include "components/VirtualEventLoop.h"
#include "tests/support/FakeApplication.h"
#include "tests/support/ScriptedModem.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRounds = 9;
constexpr double kGoalAddedMicros = 55000;  // one tick of the modem layer
const std::string kCall =
    "\r\nDATE=1222\r\n\r\nTIME=0003\r\n\r\nNAME=BENCH\r\n\r\nNMBR=5551230000\r\n\r\nRING\r\n";

[[noreturn]] void CannotMeasure(const std::string& why) {
  std::fprintf(stderr, "paging_ring_to_dial_bench: cannot measure: %s\n", why.c_str());
  std::exit(1);
}

long Dials(const zonbel::MemoryWire& line) {
  long dials = 0;
  char last = 0;
  for (const auto& sent : line.sent()) {
    dials += last == 'T' && sent.byte == 'D';  // "ATD"
    last = sent.byte;
  }
  return dials;
}

// The median time, in microseconds, from a call's report and trigger ring to its dial.
double MedianRingToDial(const zonbel::OptInSettings& optIns, int calls) {
  zonbel::VirtualEventLoop loop;
  zonbel::test::TempDir folder("zonbel-ring-to-dial");
  std::ofstream(folder.path() / "callers.conf") << "555* now Bench\n";
  zonbel::test::FakeApplication app(loop, (folder.path() / "zonbel").string());
  zonbel::MemoryWire line(loop);
  zonbel::test::ScriptedModem modem(loop, line);
  modem.echo = true;
  modem.dialReply = "\r\nNO CARRIER\r\n";
  modem.dialReplyDelay = 2s;
  zonbel::ProgramWide programWide;
  auto quiet = [](const std::string&) {};
  zonbel::EventFeed feed(loop, optIns, {quiet});
  zonbel::Program program({loop, app, line, programWide, std::nullopt, optIns, quiet, &feed});
  zonbel::TForm1& form = program.Form1;
  form.RingsToTrigger.setText("1");
  form.Minutes.setText("1");
  loop.dispatch([&] { form.BitBtn2Click(); });
  if (!loop.runUntil([&] { return bool(form.Watching); }, 20s)) CannotMeasure("no watching");
  std::vector<double> micros;
  for (int call = 0; call < calls; ++call) {
    const long before = Dials(line);
    const auto start = Clock::now();
    line.deliver(kCall);
    loop.runPending();
    const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (Dials(line) != before + 1) CannotMeasure("a call was not paged at once");
    micros.push_back(took);
    loop.runFor(60s);  // the page call ends, the modem is armed again
    // The event program's runs end in real time: each call starts its own afresh.
    zonbel::EventProgram* runs = feed.program();
    auto over = [&] { return !runs || (runs->running() == 0 && runs->waiting() == 0); };
    for (const auto end = Clock::now() + 10s; !over() && Clock::now() < end;) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      loop.waitForDescriptors(over, 20ms);
    }
    if (!over()) CannotMeasure("the event program's runs did not end");
  }
  return zonbel::bench::Median(micros);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qapp(argc, argv);
  const int calls = argc > 1 ? std::atoi(argv[1]) : 100;
  if (calls <= 0) CannotMeasure("no calls to measure");
  const zonbel::OptInSettings off{};
  const zonbel::OptInSettings on{"", "/bin/true", "", "mqtt://127.0.0.1:1/zonbel"};
  zonbel::bench::Paired paired;
  for (int round = 0; round < kRounds; ++round) {
    double withFanOut = 0, without = 0;
    if (round % 2) {
      withFanOut = MedianRingToDial(on, calls);
      without = MedianRingToDial(off, calls);
    } else {
      without = MedianRingToDial(off, calls);
      withFanOut = MedianRingToDial(on, calls);
    }
    paired.add(withFanOut, without);
  }
  // The event program starts (posix_spawn) for the caller's, the ring's and the page's events
  // before the dial: what that adds must stay below one of the modem's 55 ms ticks.
  const double withFanOut = zonbel::bench::Median(paired.program);
  const double without = zonbel::bench::Median(paired.anchor);
  std::printf(
      "ring to dial (median of %d rounds of %d calls): fan-out on %.1f us, off %.1f us, "
      "added %.1f us  goal < %.0f us: %s\n",
      kRounds, calls, withFanOut, without, withFanOut - without, kGoalAddedMicros,
      withFanOut - without < kGoalAddedMicros ? "ok" : "MISSED");
  return 0;
}
