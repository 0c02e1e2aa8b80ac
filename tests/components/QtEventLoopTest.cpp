// The event loop on Qt, in real time: timers run in the order they are due and never before
// their due time, a stopped timer stays silent even when it was due at the same moment, timers
// go on inside a nested wait that a timer's own handler runs, and a timer started by a handler
// counts from its event's moment, or from the end of a nested wait or of its output. Inside
// a nested wait of either kind (the loop's own, or one that Qt runs for a message box or a
// modal window) each handler counts from its own moment, never from the moment of the handler
// that opened the wait.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "components/QtEventLoop.h"
#include "tests/support/CaseName.h"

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
  for (std::size_t i = 0; i < 4; ++i) {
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

void spin(QtEventLoop& loop, Millis span) {
  const Millis until = loop.now() + span;
  while (loop.now() < until) {
  }
}

// A handler due at 10 ms works for 20 ms, then starts 30 ms (and posts a call that starts
// 31 ms): both count from 10 ms and so come before a timer due at 45 ms.
TEST(QtEventLoop, ATimerStartedByAHandlerCountsFromItsEventsMoment) {
  QtEventLoop loop;
  std::vector<std::string> order;
  loop.startTimer(Millis(10), false, [&] {
    spin(loop, Millis(20));
    loop.startTimer(Millis(30), false, [&] { order.push_back("started by the handler"); });
    loop.post([&] {
      loop.startTimer(Millis(31), false, [&] { order.push_back("started by its posted call"); });
    });
  });
  loop.startTimer(Millis(45), false, [&] { order.push_back("due at 45 ms"); });
  ASSERT_TRUE(loop.runUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"started by the handler", "started by its posted call",
                                             "due at 45 ms"}));
}

TEST(QtEventLoop, AfterOutputHasLeftAHandlersTimersCountFromThen) {
  QtEventLoop loop;
  Millis sent{}, fired{};
  loop.startTimer(Millis(5), false, [&] {
    spin(loop, Millis(10));
    loop.outputLeft();
    sent = loop.now();
    loop.startTimer(Millis(10), false, [&] { fired = loop.now(); });
  });
  ASSERT_TRUE(loop.runUntil([&] { return fired != Millis{}; }));
  EXPECT_GE(fired - sent, Millis(10));
}

// Serial data and input are dispatched without a moment of their own; inside a wait, one
// such handler's output must not become the moment the next one's timers count from.
TEST(QtEventLoop, InsideAWaitOutputLeavesTheNextHandlerWithoutAMomentCountingFromNow) {
  QtEventLoop loop;
  Millis started{}, fired{};
  QTimer::singleShot(0, [&] {
    loop.dispatch([&] { loop.outputLeft(); });
    spin(loop, Millis(10));
    loop.dispatch([&] {
      started = loop.now();
      loop.startTimer(Millis(10), false, [&] { fired = loop.now(); });
    });
  });
  ASSERT_TRUE(loop.runUntil([&] { return fired != Millis{}; }));
  EXPECT_GE(fired - started, Millis(10));
}

TEST(QtEventLoop, AfterANestedWaitAHandlersTimersCountFromTheEndOfTheWait) {
  QtEventLoop loop;
  bool waitOver = false;
  Millis waited{}, fired{};
  loop.startTimer(Millis(20), false, [&] { waitOver = true; });
  loop.startTimer(Millis(1), false, [&] {
    loop.runUntil([&] { return waitOver; });
    waited = loop.now();
    loop.startTimer(Millis(10), false, [&] { fired = loop.now(); });
  });
  ASSERT_TRUE(loop.runUntil([&] { return fired != Millis{}; }));
  EXPECT_GE(fired - waited, Millis(10));
}

// The nested waits a handler can open: the loop's own (the wait for the modem's reply),
// which an event of the program ends, and one that Qt runs itself (a message box's or a modal
// window's exec()), which an event the program never sees ends (the user's click).
struct WaitKind {
  const char* name;
  void (*wait)(QtEventLoop& loop, const bool& over);
  void (*endAfter)(QtEventLoop& loop, QObject& scope, Millis span, bool& over);
};

std::ostream& operator<<(std::ostream& out, const WaitKind& kind) { return out << kind.name; }

const WaitKind kWaitKinds[] = {
    {"own wait", [](QtEventLoop& loop, const bool& over) { loop.runUntil([&] { return over; }); },
     [](QtEventLoop& loop, QObject&, Millis span, bool& over) {
       loop.startTimer(span, false, [&over] { over = true; });
     }},
    {"Qt exec",
     [](QtEventLoop&, const bool& over) {
       QEventLoop nested;
       QTimer look;
       QObject::connect(&look, &QTimer::timeout, [&] {
         if (over) nested.quit();
       });
       look.start(1);
       nested.exec();
     },
     [](QtEventLoop&, QObject& scope, Millis span, bool& over) {
       QTimer::singleShot(static_cast<int>(span.count()), &scope, [&over] { over = true; });
     }},
};

class NestedWait : public ::testing::TestWithParam<WaitKind> {
 protected:
  // A timer's handler opens the wait 1 ms in and runs `inside` 30 ms later, from an event
  // without a moment of its own (serial data, input); the wait ends once `over` holds.
  void waitInATimersHandler(std::function<void()> inside) {
    loop.startTimer(Millis(1), false, [&] {
      GetParam().wait(loop, over);
      waited = true;
    });
    QTimer::singleShot(30, &scope,
                       [&loop = loop, inside = std::move(inside)] { loop.dispatch(inside); });
    ASSERT_TRUE(loop.runUntil([&] { return waited; }));
  }
  void startMeasuredTimer() {
    started = loop.now();
    loop.startTimer(Millis(10), false, [&] {
      fired = loop.now();
      over = true;
    });
  }

  QtEventLoop loop;
  bool over = false, waited = false;
  Millis started{}, fired{};
  QObject scope;  // the test's own Qt timers end with it
};

TEST_P(NestedWait, AHandlerWithoutAMomentInsideItCountsFromNow) {
  waitInATimersHandler([&] { startMeasuredTimer(); });
  EXPECT_GE(fired - started, Millis(10));
}

TEST_P(NestedWait, ACallPostedInsideItCountsFromWhenItWasPosted) {
  waitInATimersHandler([&] { loop.post([&] { startMeasuredTimer(); }); });
  EXPECT_GE(fired - started, Millis(10));
}

// Inside the wait, a handler due at 10 ms works for 20 ms, then starts 30 ms: that counts
// from its 10 ms and so comes before a timer due at 45 ms.
TEST_P(NestedWait, ATimersHandlerInsideItCountsFromItsDueTime) {
  std::vector<std::string> order;
  loop.startTimer(Millis(1), false, [&] { GetParam().wait(loop, over); });
  loop.startTimer(Millis(10), false, [&] {
    spin(loop, Millis(20));
    loop.startTimer(Millis(30), false, [&] { order.push_back("started by the handler"); });
  });
  loop.startTimer(Millis(45), false, [&] {
    order.push_back("due at 45 ms");
    over = true;
  });
  ASSERT_TRUE(loop.runUntil([&] { return over; }));
  EXPECT_EQ(order, (std::vector<std::string>{"started by the handler", "due at 45 ms"}));
}

// The box stays open 30 ms and nothing of the program runs meanwhile.
TEST_P(NestedWait, TheHandlerThatWaitedCountsFromTheEndOfTheWait) {
  Millis waitOver{};
  loop.startTimer(Millis(1), false, [&] {
    GetParam().endAfter(loop, scope, Millis(30), over);
    GetParam().wait(loop, over);
    waitOver = loop.now();
    over = false;
    startMeasuredTimer();
  });
  ASSERT_TRUE(loop.runUntil([&] { return fired != Millis{}; }));
  EXPECT_GE(waitOver, Millis(30));
  EXPECT_GE(fired - started, Millis(10));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NestedWait, ::testing::ValuesIn(kWaitKinds), test::PrintedName());

}  // namespace
}  // namespace zonbel
