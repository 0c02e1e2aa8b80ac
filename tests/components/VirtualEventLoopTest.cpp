// The loop in virtual time: the rules every loop keeps (EventLoopContract.h) where they make
// sense in virtual time, and the moments timers count from, exactly, inside the nested waits a
// handler opens: the wait for the modem's reply (ended by an event of the program) and a box
// or modal window kept open for a span.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "components/VirtualEventLoop.h"
#include "tests/components/EventLoopContract.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {

struct VirtualKind {
  using Loop = VirtualEventLoop;
  static constexpr bool kVirtual = true;
  static bool waitFor(Loop& loop, const std::function<bool()>& done, Millis limit) {
    return loop.runUntil(done, limit);
  }
  static void standStill(Loop& loop, Millis span) { loop.stall(span); }
  static void afterQuit() {}
};

INSTANTIATE_TYPED_TEST_SUITE_P(Virtual, EventLoopContract, VirtualKind);

}  // namespace zonbel::test

namespace zonbel {
namespace {

struct WaitKind {
  const char* name;
  // Opens the wait inside a handler; it ends 30 ms after its opening.
  void (*wait)(VirtualEventLoop& loop);
};

std::ostream& operator<<(std::ostream& out, const WaitKind& kind) { return out << kind.name; }

const WaitKind kWaitKinds[] = {
    {"own wait",
     [](VirtualEventLoop& loop) {
       bool replied = false;  // as the modem's reply ends the wait for it
       loop.startTimer(Millis(30), false, [&] { replied = true; });
       loop.runUntil([&] { return replied; });
     }},
    {"box open 30 ms",
     [](VirtualEventLoop& loop) { loop.runUntil([] { return false; }, Millis(30)); }},
};

class VirtualNestedWait : public ::testing::TestWithParam<WaitKind> {
 protected:
  // A timer's handler opens the wait 1 ms in; `inside` runs at 20 ms, from a timer of its own.
  void waitInATimersHandler(std::function<void()> inside) {
    loop.startTimer(Millis(1), false, [&] { GetParam().wait(loop); });
    loop.startTimer(Millis(20), false, std::move(inside));
    loop.runFor(Millis(100));
  }
  void startMeasuredTimer() {
    started = loop.now();
    loop.startTimer(Millis(10), false, [&] { fired = loop.now(); });
  }

  VirtualEventLoop loop;
  Millis started{-1}, fired{-1};
};

TEST_P(VirtualNestedWait, AHandlerInsideItCountsFromItsOwnMoment) {
  waitInATimersHandler([&] { startMeasuredTimer(); });
  EXPECT_EQ(started, Millis(20));
  EXPECT_EQ(fired, Millis(30));
}

TEST_P(VirtualNestedWait, ACallPostedInsideItCountsFromWhenItWasPosted) {
  waitInATimersHandler([&] { loop.post([&] { startMeasuredTimer(); }); });
  EXPECT_EQ(started, Millis(20));
  EXPECT_EQ(fired, Millis(30));
}

TEST_P(VirtualNestedWait, TheHandlerThatWaitedCountsFromTheEndOfTheWait) {
  Millis waitOver{};
  loop.startTimer(Millis(1), false, [&] {
    GetParam().wait(loop);
    waitOver = loop.now();
    startMeasuredTimer();
  });
  loop.runFor(Millis(100));
  EXPECT_EQ(waitOver, Millis(31));
  EXPECT_EQ(fired, Millis(41));
}

INSTANTIATE_TEST_SUITE_P(Kinds, VirtualNestedWait, ::testing::ValuesIn(kWaitKinds),
                         test::PrintedName());

// A watched pipe is looked at before each event without moving the clock, and waited for in
// real time only where asked; a removed watch stays silent.
TEST(VirtualLoopDescriptors, AReadyPipeRunsItsHandlerAtTheVirtualMomentItIsSeen) {
  VirtualEventLoop loop;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::vector<long> seen;
  EventLoop::WatchId watch = loop.watchDescriptor(ends[0], EventLoop::Readiness::Readable, [&] {
    char byte;
    ASSERT_EQ(::read(ends[0], &byte, 1), 1);
    seen.push_back(static_cast<long>(loop.now().count()));
  });
  loop.startTimer(Millis(1000), false, [&] { ASSERT_EQ(::write(ends[1], "x", 1), 1); });
  loop.runFor(Millis(3000));
  EXPECT_EQ(seen, (std::vector<long>{1000}));
  ASSERT_EQ(::write(ends[1], "y", 1), 1);
  EXPECT_TRUE(loop.waitForDescriptors([&] { return seen.size() == 2; }, Millis(5000)));
  EXPECT_EQ(seen.back(), 3000);
  loop.removeWatch(watch);
  ASSERT_EQ(::write(ends[1], "z", 1), 1);
  loop.runFor(Millis(1000));
  EXPECT_EQ(seen.size(), 2U);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace zonbel
