// The event loop on Qt, in real time: timers run in the order they are due and never before
// their due time, a stopped timer stays silent even when it was due at the same moment, and
// timers go on inside a nested wait that a timer's own handler runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <vector>

#include "components/QtEventLoop.h"

namespace zonbel {
namespace {

struct Firing {
  int timer;
  Millis at;
};

TEST(QtEventLoop, TimersRunInTheOrderTheyAreDueAndNeverEarly) {
  QtEventLoop loop;
  std::vector<Firing> fired;
  const Millis started = loop.now();
  const Millis lengths[] = {Millis(30), Millis(10), Millis(20), Millis(10)};
  for (int i = 0; i < 4; ++i)
    loop.startTimer(lengths[i], false, [&, i] { fired.push_back({i, loop.now()}); });
  int ticks = 0;
  std::vector<Millis> tickTimes;
  EventLoop::TimerId ticker = loop.startTimer(Millis(7), true, [&] {
    tickTimes.push_back(loop.now());
    ++ticks;
  });
  ASSERT_TRUE(loop.runUntil([&] { return fired.size() == 4; }));
  loop.stopTimer(ticker);
  const int order[] = {1, 3, 2, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fired[i].timer, order[i]);
    EXPECT_GE(fired[i].at - started, lengths[fired[i].timer]) << "timer " << fired[i].timer;
  }
  for (std::size_t i = 0; i < tickTimes.size(); ++i)
    EXPECT_GE(tickTimes[i] - started, Millis(7) * static_cast<int>(i + 1)) << "tick " << i;
  EXPECT_GE(ticks, 4);
}

TEST(QtEventLoop, AStoppedTimerStaysSilentThoughItWasDueTogether) {
  QtEventLoop loop;
  bool secondRan = false, thirdRan = false;
  EventLoop::TimerId second = 0;
  loop.startTimer(Millis(5), false, [&] { loop.stopTimer(second); });
  second = loop.startTimer(Millis(5), false, [&] { secondRan = true; });
  loop.startTimer(Millis(25), false, [&] { thirdRan = true; });
  ASSERT_TRUE(loop.runUntil([&] { return thirdRan; }));
  EXPECT_FALSE(secondRan);
}

TEST(QtEventLoop, TimersGoOnInsideANestedWaitOfATimersHandler) {
  QtEventLoop loop;
  int ticks = 0;
  bool waited = false;
  EventLoop::TimerId ticker = loop.startTimer(Millis(3), true, [&] { ++ticks; });
  loop.startTimer(Millis(2), false, [&] { waited = loop.runUntil([&] { return ticks >= 3; }); });
  ASSERT_TRUE(loop.runUntil([&] { return waited; }));
  loop.stopTimer(ticker);
  EXPECT_GE(ticks, 3);
}

}  // namespace
}  // namespace zonbel

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
