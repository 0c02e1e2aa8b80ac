// The event loop on Qt, in real time: the rules every loop keeps (EventLoopContract.h), and
// what only Qt's loop has. Serial data and input dispatched straight from Qt's own events have
// no moment of their own, and inside a nested wait that Qt runs itself (a message box's or a
// modal window's exec()) each handler counts from its own moment, never from the moment of the
// handler that opened the wait.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "components/QtEventLoop.h"
#include "tests/components/EventLoopContract.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {

struct QtKind {
  using Loop = QtEventLoop;
  static constexpr bool kVirtual = false;
  static bool waitFor(Loop& loop, const std::function<bool()>& done, Millis limit) {
    return test::WaitOnRealLoop(loop, done, limit);
  }
  static void standStill(Loop& loop, Millis span) { test::Spin(loop, span); }
  // The loop's quit() ends Qt's application loop too, and every loop Qt runs after it would end
  // at once: the application loop runs once, briefly, which clears that.
  static void afterQuit() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, EventLoopContract, QtKind);

}  // namespace zonbel::test

namespace zonbel {
namespace {

using test::Spin;

// Serial data and input are dispatched without a moment of their own; inside a wait, one
// such handler's output must not become the moment the next one's timers count from.
TEST(QtEventLoop, InsideAWaitOutputLeavesTheNextHandlerWithoutAMomentCountingFromNow) {
  QtEventLoop loop;
  Millis started{}, fired{};
  QTimer::singleShot(0, [&] {
    loop.dispatch([&] { loop.outputLeft(); });
    Spin(loop, Millis(10));
    loop.dispatch([&] {
      started = loop.now();
      loop.startTimer(Millis(10), false, [&] { fired = loop.now(); });
    });
  });
  ASSERT_TRUE(loop.runUntil([&] { return fired != Millis{}; }));
  EXPECT_GE(fired - started, Millis(10));
}

// The nested wait that Qt runs itself (a message box's or a modal window's exec()), which an
// event the program never sees ends (the user's click). The loop's own wait is in the rules
// every loop keeps.
struct WaitKind {
  const char* name;
  void (*wait)(QtEventLoop& loop, const bool& over);
  void (*endAfter)(QtEventLoop& loop, QObject& scope, Millis span, bool& over);
};

std::ostream& operator<<(std::ostream& out, const WaitKind& kind) { return out << kind.name; }

const WaitKind kWaitKinds[] = {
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
    Spin(loop, Millis(20));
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
