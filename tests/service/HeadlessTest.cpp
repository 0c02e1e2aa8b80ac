// The headless program's own parts on the virtual-time loop: message boxes as lines on
// standard error, the call log as lines on standard output, OK at once and again every 30 s
// while the port cannot be opened.
#include <gtest/gtest.h>

#include "comm/ApdComPort.h"
#include "components/Errors.h"
#include "service/HeadlessApplication.h"
#include "service/HeadlessWatch.h"
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

TEST(HeadlessApplication, ABoxIsOneLineWithTheDeviceOnceAPortIsChosen) {
  VirtualEventLoop loop;
  std::vector<std::string> lines;
  HeadlessApplication app(loop, "/usr/lib/zonbel/zonbel",
                          [&](std::string_view line) { lines.emplace_back(line); });
  std::string device;
  app.setDeviceInConcern([&] { return device; });
  app.MessageBox("Cannot create file /x/ZONBEL.CFG", "Zonbel", MessageIcon::Stop);
  device = "/dev/ttyACM0";
  app.MessageBox("Bummer, You Must Have Picked A Wrong Port...", "Bummer!", MessageIcon::None);
  app.ShowException(ProgramError("ie_Open - device already open"));
  app.MessageBox("two\r\nlines\n\nhere\n", "Zonbel", MessageIcon::None);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Cannot create file /x/ZONBEL.CFG",
                       "/dev/ttyACM0: Bummer, You Must Have Picked A Wrong Port...",
                       "/dev/ttyACM0: ie_Open - device already open.",
                       "/dev/ttyACM0: two lines here",
                   }));
  EXPECT_EQ(app.Title(), "zonbel");
}

class Headless : public ProgramFixture {
 protected:
  // Start-up, then the headless program's OK; `settings` stands in for a ZONBEL.CFG.
  void startHeadless(const std::function<void()>& settings = {}) {
    start();
    if (settings) settings();
    watch = std::make_unique<HeadlessWatch>(loop, form(),
                                            [this](std::string_view l) { out.emplace_back(l); });
    watch->start();
  }
  void TearDown() override {
    watch.reset();
    ProgramFixture::TearDown();
  }
  std::vector<std::string> outMessages() const {
    std::vector<std::string> messages;
    for (const std::string& l : out) messages.push_back(l.substr(27));
    return messages;
  }
  std::unique_ptr<HeadlessWatch> watch;
  std::vector<std::string> out;
};

TEST_F(Headless, WatchesAtOnceAndPrintsEveryLogLineAsTheLogHasIt) {
  startHeadless([&] {
    form().RingsToTrigger.setText("1");
    form().Minutes.setText("0");
  });
  loop.runFor(Millis(100));
  EXPECT_TRUE(form().Watching);
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_FALSE(programWide.SettingsChanged);
  EXPECT_FALSE(std::filesystem::exists(configFile()));
  ring();
  loop.runFor(Millis(3000));
  const std::deque<std::string>& kept = watch->lines();
  ASSERT_EQ(out.size(), kept.size());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], kept[i]);
  EXPECT_EQ(out.back(), form().CallLog->Lines()[form().CallLog->Lines().Count() - 1]);
  EXPECT_EQ(outMessages().front(), "Zonbel Initiated");
  EXPECT_EQ(outMessages().back(), "Dialed Pager");
}

// A flood of lines (a hostile modem's caller IDs) all goes out; the headless log keeps the
// last 1,000, and the call log itself its newest line only. The desktop program, which shows
// the log, keeps all of it.
TEST_F(Headless, TheLogKeepsItsLast1000LinesAndPrintsEveryOne) {
  startHeadless();
  const std::size_t before = out.size(), flood = 2500;
  for (std::size_t i = 0; i < flood; ++i)
    form().AddLogEntry(EventKind::Dialed, "flood " + std::to_string(i));
  const std::deque<std::string>& lines = watch->lines();
  ASSERT_EQ(lines.size(), HeadlessWatch::kLogLinesKept);
  EXPECT_EQ(lines.front().substr(27), "flood 1500");
  EXPECT_EQ(lines.back().substr(27), "flood 2499");
  ASSERT_EQ(out.size(), before + flood);
  EXPECT_EQ(out.back(), lines.back());
  ASSERT_EQ(form().CallLog->Lines().Count(), 1u);
  EXPECT_EQ(form().CallLog->Lines()[0], lines.back());
}

using DesktopLog = ProgramFixture;

TEST_F(DesktopLog, KeepsEveryLine) {
  start();
  const std::size_t before = form().CallLog->Lines().Count();
  for (int i = 0; i < 2500; ++i) form().AddLogEntry(EventKind::Dialed, "flood");
  EXPECT_EQ(form().CallLog->Lines().Count(), before + 2500);
}

TEST_F(Headless, AnUnopenablePortIsTriedAgainEvery30SecondsUntilItOpens) {
  line.failOpenWith(PortFailures::BadId);
  startHeadless();
  loop.runPending();
  EXPECT_FALSE(form().Watching);
  EXPECT_EQ(app->boxTexts(),
            (std::vector<std::string>{"Bummer, You Must Have Picked A Wrong Port...",
                                      "ie_BadId - Specified comport doesn't exist."}));
  loop.runFor(Millis(29999));
  EXPECT_EQ(app->boxes.size(), 2u);
  loop.runFor(Millis(1));
  ASSERT_EQ(app->boxes.size(), 4u);
  EXPECT_EQ(app->boxes[2].at, Millis(30000));
  line.failOpenWith("");
  loop.runFor(Millis(30100));
  EXPECT_EQ(line.openings(), 1);
  EXPECT_TRUE(form().Watching);
  EXPECT_EQ(status(), " Waiting For A Call");
  // Watching: no more tries, however long it runs.
  loop.runFor(Millis(3600 * 1000));
  EXPECT_EQ(line.openings(), 1);
  EXPECT_EQ(app->boxes.size(), 4u);
}

}  // namespace
}  // namespace zonbel::test
