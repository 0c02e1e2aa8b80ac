// The whole paging cycle in real time, over a pseudo-terminal against the modem simulator:
// the real event loop, the real serial line, the real modem layer, 1 ring and 0 minutes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/Program.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/support/ModemSimProcess.h"
#include "tests/support/QtWait.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

// Member order matters: the program is built on references to the loop, the application, the line
// and programWide, so it stands last and is destroyed before them.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.setExceptionDisplay([this](const std::exception& e) { app.ShowException(e); });
    // The simulator provides COM2 in the same folder the serial line is given. With "ask", the
    // test itself decides how a dialled call is answered.
    sim = std::make_unique<ModemSimProcess>(loop, folder / "COM2", QStringList{"--dial", "ask"});
  }
  // The program goes while its line and the simulator at the other end still exist.
  void TearDown() override {
    program.reset();
    sim.reset();
  }
  bool waitFor(const std::function<bool()>& done, double seconds) {
    return WaitFor(loop, done, Millis(static_cast<long>(seconds * 1000)));
  }
  std::size_t count(const std::string& kind) const { return sim->events(kind).size(); }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-e2e"};
  std::filesystem::path folder = tempDir.path();
  RecordingApplication app{loop, ""};
  std::unique_ptr<ModemSimProcess> sim;
  std::unique_ptr<TermiosSerialLine> line;
  ProgramWide programWide;
  std::unique_ptr<Program> program;
};

// One run passes through both ways a call can fail, busy and unanswered, so each stage starts from
// the state the one before left. Delays are taken between the simulator's own event times, which
// keeps the polling of waitFor out of them.
TEST_F(EndToEnd, RingDialBusyRedialTimeOutAndReArm) {
  ASSERT_TRUE(sim->started());
  app.setExeName((folder / "zonbel").string());
  line = std::make_unique<TermiosSerialLine>(loop, folder.string());
  program = std::make_unique<Program>(MainWindowServices{loop, app, *line, programWide});
  TForm1& form = program->Form1;
  form.RingsToTrigger.setText("1");
  form.Minutes.setText("0");
  // Going through dispatch makes the click an event of the loop, so an exception in it reaches the
  // display set in SetUp.
  loop.dispatch([&] { form.BitBtn2.Click(); });
  ASSERT_TRUE(form.Watching);
  ASSERT_EQ(form.Panel1.Caption(), " Waiting For A Call");

  sim->command("ring");
  ASSERT_TRUE(waitFor([&] { return count("DIAL") == 1; }, 10));
  SimEvent ring = sim->events("RING").at(0), dial = sim->events("DIAL").at(0);
  // With 0 minutes only two countdown ticks lie between ring and dial, 2.0 s together.
  EXPECT_NEAR(dial.seconds - ring.seconds, 2.0, 0.3);
  // The last four digits are checked by range only, 00 to 29 and then 00 to 59.
  EXPECT_TRUE(std::regex_match(dial.detail, std::regex("853-1212,,,,,,,999-[0-2][0-9][0-5][0-9]")))
      << dial.detail;

  sim->command("answer busy");
  ASSERT_TRUE(waitFor([&] { return count("DIAL") == 2; }, 10));
  // The redial has no answer yet, so the last RESULT is still the busy one.
  SimEvent busy = sim->events("RESULT").back(), redial = sim->events("DIAL").at(1);
  // The cancel pauses (330 ms) and the two countdown ticks.
  EXPECT_NEAR(redial.seconds - busy.seconds, 2.33, 0.3);

  // Unanswered: the time-out's carriage return 29.7 s + 220 ms after the dial, "AT" 1.11 s on.
  ASSERT_TRUE(waitFor([&] { return count("CANCEL") >= 1; }, 35));
  double cancelAt = sim->events("CANCEL").back().seconds;
  EXPECT_NEAR(cancelAt - redial.seconds, 29.92, 0.3);
  ASSERT_TRUE(waitFor([&] { return form.Panel1.Caption() == " Waiting For A Call"; }, 15));
  // The commands are read only after the caption shows waiting again, so that the last one is the
  // AT that follows the cancel.
  std::vector<SimEvent> commands = sim->events("CMD");
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().detail, "AT");
  EXPECT_NEAR(commands.back().seconds - cancelAt, 1.11, 0.3);
  EXPECT_TRUE(app.boxes.empty());
}

}  // namespace
}  // namespace zonbel::test
