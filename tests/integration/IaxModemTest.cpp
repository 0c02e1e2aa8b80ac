// The whole program against a real AT interpreter, in real time: two iaxmodems on loopback,
// A the program's modem on COM2, B the caller and the pager service; 1 ring, 0 minutes, and
// "Seconds To Delay" 2, one comma: 5 s on iaxmodem, whose S8 is 5. Skipped where iaxmodem
// cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>

#include "app/Program.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/support/IaxModemPair.h"
#include "tests/support/QtWait.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

// One page as B hears it: the message "999-Time" keyed in as tones, the time as HHMM.
const std::regex kPageDigits("999[0-2][0-9][0-5][0-9]");
constexpr std::size_t kDigitsPerPage = 7;

class WithIaxModem : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.setExceptionDisplay([this](const std::exception& e) { app.ShowException(e); });
    modems = std::make_unique<IaxModemPair>(loop, IaxModemPair::Options{});
    if (!modems->started())
      GTEST_SKIP() << "iaxmodem cannot start here: " << modems->whyNotStarted();
    modems->linkA(folder, 2);
    app.setExeName((folder / "zonbel").string());
    line = std::make_unique<TermiosSerialLine>(loop, folder.string());
    program = std::make_unique<Program>(MainWindowServices{loop, app, *line, programWide});
    form().RingsToTrigger.setText("1");
    form().Minutes.setText("0");
    form().Seconds.setText("2");
    form().WhichCom.setText("2");
    loop.dispatch([&] { form().BitBtn2.Click(); });
    ASSERT_TRUE(form().Watching);
    ASSERT_EQ(status(), " Waiting For A Call");
  }
  void TearDown() override {
    program.reset();
    line.reset();
    modems.reset();
  }

  TForm1& form() { return program->Form1; }
  std::string status() { return form().Panel1.Caption(); }
  bool waitFor(const std::function<bool()>& done, Millis limit) {
    return WaitFor(loop, done, limit);
  }
  // What the program shows, for a failure's message.
  std::string shown() {
    std::string text = "status \"" + status() + "\"; log:";
    const StringList& lines = form().CallLog->Lines();
    for (std::size_t i = 0; i < lines.Count(); ++i) text += "\n  " + std::string(lines[i]);
    for (const std::string& box : app.boxes) text += "\nbox: " + box;
    for (const char* name : {"A", "B"}) {
      text += std::string("\nmodem ") + name + "'s log:";
      std::istringstream log(name[0] == 'A' ? modems->logA() : modems->logB());
      for (std::string entry; std::getline(log, entry);)
        if (entry.rfind("[", 0) == 0 && entry.find("Setting") == std::string::npos)
          text += "\n  " + entry;
    }
    return text;
  }
  int logCount(const std::string& message) {
    int found = 0;
    const StringList& lines = form().CallLog->Lines();
    for (std::size_t i = 0; i < lines.Count(); ++i)
      if (lines[i].find(message) != std::string::npos) ++found;
    return found;
  }

  // A caller rings once and hangs up before the program dials. B then refuses calls for
  // about 5 s, so the first dial or two may get NO DIALTONE.
  void callerRingsOnceAndHangsUp() {
    ASSERT_TRUE(modems->callA()) << modems->outputOfB();
    ASSERT_TRUE(waitFor([&] { return status() != " Waiting For A Call"; }, 5s)) << status();
    ASSERT_TRUE(modems->hangUpOnB());
  }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-iax"};
  std::filesystem::path folder = tempDir.path();
  RecordingApplication app{loop, ""};
  std::unique_ptr<IaxModemPair> modems;
  std::unique_ptr<TermiosSerialLine> line;
  ProgramWide programWide;
  std::unique_ptr<Program> program;
};

TEST_F(WithIaxModem, ARingGetsThePagerDialledThroughTheModem) {
  auto rangAt = std::chrono::steady_clock::now();
  callerRingsOnceAndHangsUp();
  ASSERT_TRUE(waitFor([&] { return !modems->numbersDialledByA().empty(); }, 10s)) << shown();
  // The countdown's two ticks: 00:00, then the dial.
  EXPECT_LT(std::chrono::steady_clock::now() - rangAt, 4s);
  EXPECT_EQ(modems->numbersDialledByA().front(), "8531212");
  EXPECT_EQ(logCount("Dialed Pager"), 1);
  EXPECT_TRUE(app.boxes.empty());
}

// Two callers in a row, each paged: B answers the page, hears the message, and hangs up
// (NO CARRIER on A); the program goes back to watching and pages the second call too.
TEST_F(WithIaxModem, TwoCallsInARowAreEachPaged) {
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    callerRingsOnceAndHangsUp();
    // Dials that B refuses right after its hang-up (NO DIALTONE) are tried again.
    ASSERT_TRUE(modems->waitForRingOnB(page, 30s)) << shown() << "\n" << modems->outputOfB();
    ASSERT_TRUE(modems->answerOnB()) << modems->outputOfB();
    std::size_t digits = kDigitsPerPage * static_cast<std::size_t>(page);
    ASSERT_TRUE(waitFor([&] { return modems->digitsReceivedByB().size() >= digits; }, 15s))
        << modems->digitsReceivedByB();
    ASSERT_TRUE(modems->hangUpOnB());
    ASSERT_TRUE(waitFor([&] { return status() == " Waiting For A Call"; }, 15s)) << shown();
  }
  std::string digits = modems->digitsReceivedByB();
  EXPECT_TRUE(std::regex_match(digits.substr(0, kDigitsPerPage), kPageDigits)) << digits;
  EXPECT_TRUE(std::regex_match(digits.substr(kDigitsPerPage), kPageDigits)) << digits;
  for (const std::string& number : modems->numbersDialledByA()) EXPECT_EQ(number, "8531212");
  EXPECT_TRUE(app.boxes.empty());
}

}  // namespace
}  // namespace zonbel::test
