// The windowless program's loop on epoll, in real time: the rules every loop keeps
// (EventLoopContract.h), and its own exec().
#include <gtest/gtest.h>

#include <functional>

#include "components/PosixEventLoop.h"
#include "tests/components/EventLoopContract.h"

namespace zonbel::test {

struct PosixKind {
  using Loop = PosixEventLoop;
  static constexpr bool kVirtual = false;
  static bool waitFor(Loop& loop, const std::function<bool()>& done, Millis limit) {
    return WaitOnRealLoop(loop, done, limit);
  }
  static void standStill(Loop& loop, Millis span) { Spin(loop, span); }
  static void afterQuit() {}
};

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, EventLoopContract, PosixKind);

namespace {

TEST(PosixEventLoop, ExecRunsUntilQuitAndReturnsZero) {
  PosixEventLoop loop;
  int ticks = 0;
  loop.startTimer(Millis(2), true, [&] {
    if (++ticks == 3) loop.quit();
  });
  EXPECT_EQ(loop.exec(), 0);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(loop.exec(), 0) << "once quit, exec returns at once";
}

// A descriptor closed and its number given out again between epoll's report and the round
// that handles it is not taken for the old one: the new watch runs only when its own data is
// there.
TEST(PosixEventLoop, AWatchOnAReusedDescriptorNumberWaitsForItsOwnData) {
  PosixEventLoop loop;
  TestPipe first;
  int oldRan = 0, newRan = 0;
  int reused[2] = {-1, -1};
  EventLoop::WatchId oldWatch = 0;
  oldWatch = loop.watchDescriptor(first.readEnd(), EventLoop::Readiness::Readable, [&] {
    ++oldRan;
    first.takeOne();
  });
  first.put("x");
  ASSERT_TRUE(WaitOnRealLoop(
      loop, [&] { return oldRan == 1; }, Millis(5000)));
  loop.removeWatch(oldWatch);
  ::close(first.ends[0]);
  ASSERT_EQ(::pipe(reused), 0);
  first.ends[0] = reused[0];
  loop.watchDescriptor(reused[0], EventLoop::Readiness::Readable, [&] {
    ++newRan;
    first.takeOne();
  });
  WaitOnRealLoop(
      loop, [] { return false; }, Millis(20));
  EXPECT_EQ(newRan, 0);
  ASSERT_EQ(::write(reused[1], "y", 1), 1);
  ASSERT_TRUE(WaitOnRealLoop(
      loop, [&] { return newRan == 1; }, Millis(5000)));
  EXPECT_EQ(oldRan, 1);
  ::close(reused[1]);
}

}  // namespace
}  // namespace zonbel::test
