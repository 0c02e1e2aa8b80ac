// Caller ID from a real AT modem: two iaxmodems calling each other over IAX2 on loopback.
// Modem A is the program's (COM2, armed with --modem-init AT+VCID=1); modem B plays the
// caller and dials A. The number and name B calls with reach the call log before the
// countdown. Skipped where iaxmodem is not installed.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Program.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/support/IaxModemPair.h"
#include "tests/support/LogMessages.h"
#include "tests/support/QtWait.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

class CallerIdIax : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.setExceptionDisplay([this](const std::exception& e) { app.ShowException(e); });
  }
  void TearDown() override {
    program.reset();
    line.reset();
  }
  std::vector<std::string> logMessages() { return LogMessages(program->Form1); }
  bool logHas(const std::string& message) { return CountLogged(program->Form1, message) > 0; }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-iax"};
  std::filesystem::path folder = tempDir.path();
  RecordingApplication app{loop, ""};
  std::unique_ptr<TermiosSerialLine> line;
  ProgramWide programWide;
  std::unique_ptr<Program> program;
};

TEST_F(CallerIdIax, TheNumberModemBCallsFromReachesTheLogBeforeTheCountdown) {
  IaxModemPair::Options options;
  options.b = {"Modem B", "2220002222"};
  IaxModemPair modems(loop, options);
  if (!modems.started()) GTEST_SKIP() << modems.whyNotStarted();
  modems.linkA(folder, 2);

  app.setExeName((folder / "zonbel").string());
  line = std::make_unique<TermiosSerialLine>(loop, folder.string());
  OptInSettings optIns{"AT+VCID=1", ""};
  program = std::make_unique<Program>(
      MainWindowServices{loop, app, *line, programWide, std::nullopt, optIns});
  TForm1& form = program->Form1;
  form.WhichCom.setText("2");
  form.RingsToTrigger.setText("2");
  form.Minutes.setText("5");
  loop.dispatch([&] { form.BitBtn2.Click(); });
  ASSERT_TRUE(form.Watching);

  // A's first ring comes after its caller-ID block, the second 5 s later.
  ASSERT_TRUE(modems.callA());
  EXPECT_TRUE(WaitFor(
      loop, [&] { return logHas("Countdown Initiated"); }, Millis(15000)))
      << ::testing::PrintToString(logMessages());
  modems.hangUpOnB();
  EXPECT_EQ(logMessages(),
            (std::vector<std::string>{"Zonbel Initiated", "Caller 2220002222 Modem B",
                                      "Countdown Initiated"}));
  EXPECT_TRUE(app.boxes.empty()) << ::testing::PrintToString(app.boxes);
}

}  // namespace
}  // namespace zonbel::test
