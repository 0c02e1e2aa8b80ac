// The timer's switch-on rules, as a timeline in virtual time.
#include <gtest/gtest.h>

#include <vector>

#include "components/Errors.h"
#include "components/TTimer.h"
#include "components/VirtualEventLoop.h"

namespace zonbel {
namespace {

using namespace std::chrono_literals;

// The loop comes before the timer because the timer is built from it; members are destroyed in
// reverse, so the timer also goes first. The timer starts switched off, and each test chooses when
// its period begins.
struct TimerFixture : ::testing::Test {
  VirtualEventLoop loop;
  TTimer timer{loop, "t", 1000, false};
  std::vector<long> ticks;  // virtual ms of each tick
  void SetUp() override {
    timer.setOnTimer([this] { ticks.push_back(static_cast<long>(loop.now().count())); });
  }
};

// Switched on at 300 ms, it ticks at 1300 and 2300; the run ends at 2800, before the tick due at
// 3300.
TEST_F(TimerFixture, SwitchingOnStartsAFullFreshPeriod) {
  loop.runFor(Millis(300));
  timer.setEnabled(true);
  loop.runFor(Millis(2500));
  EXPECT_EQ(ticks, (std::vector<long>{1300, 2300}));
}

// The second switch-on, at 700 ms, must not restart the period: a restart would move the first
// tick from 1000 to 1700.
TEST_F(TimerFixture, SwitchingOnWhenOnKeepsTheRhythm) {
  timer.setEnabled(true);
  loop.runFor(Millis(700));
  timer.setEnabled(true);
  loop.runFor(Millis(1400));
  EXPECT_EQ(ticks, (std::vector<long>{1000, 2000}));
}

// The 700 ms already gone are forgotten: on again at 1700, the tick comes at 2700, and a run
// includes what falls due exactly at its end.
TEST_F(TimerFixture, OffThenOnRestartsThePeriod) {
  timer.setEnabled(true);
  loop.runFor(Millis(700));
  timer.setEnabled(false);
  loop.runFor(1s);
  EXPECT_TRUE(ticks.empty());
  timer.setEnabled(true);
  loop.runFor(1s);
  EXPECT_EQ(ticks, (std::vector<long>{2700}));
}

// Being enabled outlives a zero interval: setting 1000 ms starts the timer without another
// switch-on. Clearing the handler stops it before any tick falls due.
TEST_F(TimerFixture, NoTickWithoutIntervalOrHandler) {
  timer.setInterval(0);
  timer.setEnabled(true);
  loop.runFor(5s);
  EXPECT_FALSE(timer.Running());
  timer.setInterval(1000);
  EXPECT_TRUE(timer.Running());
  timer.setOnTimer(nullptr);
  EXPECT_FALSE(timer.Running());
  loop.runFor(5s);
  EXPECT_EQ(ticks, (std::vector<long>{}));
}

TEST_F(TimerFixture, HandlerSwitchingItselfOffTicksOnce) {
  timer.setOnTimer([this] {
    ticks.push_back(static_cast<long>(loop.now().count()));
    timer.setEnabled(false);
  });
  timer.setEnabled(true);
  loop.runFor(10s);
  EXPECT_EQ(ticks, (std::vector<long>{1000}));
}

TEST_F(TimerFixture, TicksDoNotPileUpWhileTheHandlerWaits) {
  // The first tick's handler waits 3.5 s in a nested loop; the ticks due meanwhile are
  // dropped, not delivered inside the wait nor all at once afterwards.
  int depth = 0;
  // The wait lasts from 1000 to 4500 ms, so the ticks of 2000, 3000 and 4000 are lost and the next
  // comes at 5000, still on the original rhythm. A tick delivered inside the wait would leave
  // depth at 1 when it ends.
  timer.setOnTimer([&] {
    ticks.push_back(static_cast<long>(loop.now().count()));
    ++depth;
    if (ticks.size() == 1) loop.runUntil([] { return false; }, Millis(3500));
    --depth;
    EXPECT_EQ(depth, 0);
  });
  timer.setEnabled(true);
  loop.runFor(6s);
  EXPECT_EQ(ticks, (std::vector<long>{1000, 5000, 6000}));
}

// SilentAbort ends its handler as ProgramError does but shows nothing, and neither keeps the later
// posted calls from running.
TEST(DispatchPoint, ShowsTheFailureAndGoesOnWithTheNextEvent) {
  VirtualEventLoop loop;
  std::vector<std::string> shown;
  loop.setExceptionDisplay([&](const std::exception& e) { shown.push_back(e.what()); });
  bool secondRan = false;
  loop.post([] { throw ProgramError("Modem is busy elsewhere"); });
  loop.post([] { throw SilentAbort(); });
  loop.post([&] { secondRan = true; });
  loop.runPending();
  EXPECT_EQ(shown, (std::vector<std::string>{"Modem is busy elsewhere"}));
  EXPECT_TRUE(secondRan);
}

TEST(DispatchPoint, ShowsNothingOnceTheProgramIsEnding) {
  VirtualEventLoop loop;
  std::vector<std::string> shown;
  loop.setExceptionDisplay([&](const std::exception& e) { shown.push_back(e.what()); });
  loop.quit();
  loop.dispatch([] { throw ProgramError("Got quit message"); });
  EXPECT_TRUE(shown.empty());
}

TEST(VirtualLoop, RunUntilStopsAtTheConditionOrTheLimit) {
  VirtualEventLoop loop;
  bool flag = false;
  loop.startTimer(Millis(250), false, [&] { flag = true; });
  EXPECT_TRUE(loop.runUntil([&] { return flag; }, 1s));
  EXPECT_EQ(loop.now(), Millis(250));
  // The limit counts from the current moment: 250 + 1000 gives 1250.
  EXPECT_FALSE(loop.runUntil([] { return false; }, 1s));
  EXPECT_EQ(loop.now(), Millis(1250));
}

TEST(VirtualLoop, WallClockIsSetApartFromTheMonotonicClockAndAdvancesWithIt) {
  VirtualEventLoop loop;
  loop.runFor(5s);
  loop.setWallTime(0);
  EXPECT_EQ(loop.now(), 5s);
  // Wall time is in whole seconds, cut and not rounded: 61500 ms read as 61.
  loop.runFor(Millis(61500));
  EXPECT_EQ(loop.wallTime(), 61);
  EXPECT_EQ(loop.localTime().tm_min, 1);
}

}  // namespace
}  // namespace zonbel
