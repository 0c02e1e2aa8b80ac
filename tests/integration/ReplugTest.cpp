// A modem pulled and plugged in again, in real time over pseudo-terminals: the whole program
// notices the loss, keeps trying the COM2 link, and arms on whatever device the link names
// once it answers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>

#include "app/Program.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/comm/TestPty.h"
#include "tests/support/QtWait.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

class Replug : public ::testing::Test {
 protected:
  void SetUp() override {
    app.setExeName((folder / "zonbel").string());
    loop.setExceptionDisplay([this](const std::exception& e) { app.ShowException(e); });
  }
  void TearDown() override {
    program.reset();
    line.reset();
  }
  // A modem on a new pty that answers "AT", linked as COM2 in place of any link before.
  std::unique_ptr<TestPty> plugIn() {
    auto pty = std::make_unique<TestPty>(loop);
    TestPty* modem = pty.get();
    pty->onReceived = [modem](std::string_view bytes) {
      if (bytes.find("AT\r") != std::string_view::npos) modem->send("\r\nOK\r\n");
    };
    std::filesystem::remove(folder / "COM2");
    pty->linkAs(folder, 2);
    return pty;
  }
  std::string status() { return program->Form1.Panel1.Caption(); }
  bool waitForStatus(const std::string& text, Millis limit) {
    return WaitFor(loop, [&] { return status() == text; }, limit);
  }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-replug"};
  std::filesystem::path folder = tempDir.path();
  RecordingApplication app{loop, ""};
  std::unique_ptr<TermiosSerialLine> line;
  ProgramWide programWide;
  std::unique_ptr<Program> program;
};

TEST_F(Replug, AModemPulledAndPluggedInAgainIsArmedOnTheNewDevice) {
  auto first = plugIn();
  line = std::make_unique<TermiosSerialLine>(loop, folder.string());
  program = std::make_unique<Program>(MainWindowServices{loop, app, *line, programWide});
  TForm1& form = program->Form1;
  form.WhichCom.setText("2");
  loop.dispatch([&] { form.BitBtn2.Click(); });
  ASSERT_EQ(status(), " Waiting For A Call");

  first->closeFarEnd();
  ASSERT_TRUE(waitForStatus(" Modem Lost On COM2", 2s));
  EXPECT_EQ(app.boxes, (std::vector<std::string>{
                           "Lost the modem on COM2: the line was hung up or unplugged."}));

  auto second = plugIn();  // another pty: another device behind the same link
  ASSERT_TRUE(waitForStatus(" Waiting For A Call", 7s));
  EXPECT_EQ(second->received, "AT\r");
  EXPECT_EQ(app.boxes.size(), 1u);

  second->send("\r\nRING\r\n");
  EXPECT_TRUE(waitForStatus(" 1 Ring(s) Detected", kDeadline));
}

}  // namespace
}  // namespace zonbel::test
