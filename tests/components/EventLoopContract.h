#pragma once
// The rules every event loop keeps, as one typed suite that each loop's test program runs:
// timers run in the order they are due and never before their due time, a stopped timer stays
// silent even when it was due at the same moment, timers go on inside a nested wait, a timer
// started by a handler counts from its event's moment, or from the end of a nested wait or of
// its output, a program that stood still runs each overdue timer once and a repeating one
// keeps its period from then, posted calls run in order once their poster has returned,
// quit() ends every level, and watched descriptors run their handlers while ready
// (level-triggered) and never once their watch is removed or paused, whichever handler
// removes it.
//
// A kind of loop says how to run it for a while and how a program stands still:
//   using Loop = ...;
//   static constexpr bool kVirtual;  // handlers take no time; the clock jumps
//   static bool waitFor(Loop&, const std::function<bool()>& done, Millis limit);
//   static void standStill(Loop&, Millis span);  // outside any handler
//   static void afterQuit();  // lets the next test's loop run in this process
// On the real loops times are never earlier than the timeline says (the machine may be
// late); in virtual time they are exact.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "components/EventLoop.h"
#include "components/OneShotTimer.h"

namespace zonbel::test {

// Waits in real time until `done` holds or `limit` ran out; true when it held.
inline bool WaitOnRealLoop(EventLoop& loop, const std::function<bool()>& done, Millis limit) {
  bool late = false;
  OneShotTimer deadline(loop, "test deadline");
  deadline.start(limit, [&] { late = true; });
  loop.runUntil([&] { return late || done(); });
  return done();
}

// Works (or stands still) for `span`, the loop not running meanwhile.
inline void Spin(const EventLoop& loop, Millis span) {
  const Millis until = loop.now() + span;
  while (loop.now() < until) {
  }
}

// A pipe whose ends close with the test.
struct TestPipe {
  TestPipe() {
    if (::pipe(ends) != 0) ADD_FAILURE() << "no pipe";
  }
  ~TestPipe() {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;
  int readEnd() const { return ends[0]; }
  void put(const char* bytes) const {
    const auto length = static_cast<ssize_t>(std::char_traits<char>::length(bytes));
    ASSERT_EQ(::write(ends[1], bytes, static_cast<std::size_t>(length)), length);
  }
  char takeOne() const {
    char byte = 0;
    EXPECT_EQ(::read(ends[0], &byte, 1), 1);
    return byte;
  }
  int ends[2] = {-1, -1};
};

template <class Kind>
class EventLoopContract : public ::testing::Test {
 protected:
  using Loop = typename Kind::Loop;
  static constexpr Millis kDeadline{5000};

  bool waitFor(const std::function<bool()>& done, Millis limit = kDeadline) {
    return Kind::waitFor(subject, done, limit);
  }
  void runFor(Millis span) {
    Kind::waitFor(
        subject, [] { return false; }, span);
  }
  // An instant of the timeline: exact in virtual time, never earlier on a real loop.
  static void expectAt(Millis actual, Millis planned, const std::string& what) {
    if (Kind::kVirtual)
      EXPECT_EQ(actual, planned) << what;
    else
      EXPECT_GE(actual, planned) << what;
  }

  // Inside the loop's own nested wait (the wait for the modem's reply), opened by a timer's
  // handler 1 ms in, each handler counts from its own moment, never from the moment of the
  // handler that opened the wait. `inside` runs 30 ms in, from descriptor data, an event
  // without a moment of its own; the wait ends once `over` holds.
  void waitInATimersHandler(const TestPipe& data, std::function<void()> inside, const bool& over) {
    bool waited = false;
    const EventLoop::WatchId watch =
        subject.watchDescriptor(data.readEnd(), EventLoop::Readiness::Readable, [&] {
          data.takeOne();
          inside();
        });
    subject.startTimer(Millis(1), false, [&] {
      subject.runUntil([&] { return over; });
      waited = true;
    });
    subject.startTimer(Millis(30), false, [&] { data.put("x"); });
    ASSERT_TRUE(waitFor([&] { return waited; }));
    subject.removeWatch(watch);
  }

  Loop subject;  // the loop under test
};

TYPED_TEST_SUITE_P(EventLoopContract);

struct Firing {
  int timer;
  Millis at;
};

TYPED_TEST_P(EventLoopContract, TimersRunInTheOrderTheyAreDueAndNeverEarly) {
  auto& loop = this->subject;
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
  ASSERT_TRUE(this->waitFor([&] { return fired.size() == 4; }));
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

TYPED_TEST_P(EventLoopContract, AStoppedTimerStaysSilentThoughItWasDueTogether) {
  auto& loop = this->subject;
  bool secondRan = false, thirdRan = false;
  EventLoop::TimerId second = 0;
  loop.startTimer(Millis(5), false, [&] { loop.stopTimer(second); });
  second = loop.startTimer(Millis(5), false, [&] { secondRan = true; });
  loop.startTimer(Millis(25), false, [&] { thirdRan = true; });
  ASSERT_TRUE(this->waitFor([&] { return thirdRan; }));
  EXPECT_FALSE(secondRan);
}

TYPED_TEST_P(EventLoopContract, TimersGoOnInsideANestedWaitOfATimersHandler) {
  auto& loop = this->subject;
  int ticks = 0;
  bool waited = false;
  EventLoop::TimerId ticker = loop.startTimer(Millis(3), true, [&] { ++ticks; });
  loop.startTimer(Millis(2), false, [&] { waited = loop.runUntil([&] { return ticks >= 3; }); });
  ASSERT_TRUE(this->waitFor([&] { return waited; }));
  loop.stopTimer(ticker);
  EXPECT_GE(ticks, 3);
}

// A handler due at 10 ms works for 20 ms, then starts 30 ms (and posts a call that starts
// 31 ms): both count from 10 ms and so come before a timer due at 45 ms.
TYPED_TEST_P(EventLoopContract, ATimerStartedByAHandlerCountsFromItsEventsMoment) {
  if (TypeParam::kVirtual) GTEST_SKIP() << "a handler takes no time in virtual time";
  auto& loop = this->subject;
  std::vector<std::string> order;
  loop.startTimer(Millis(10), false, [&] {
    Spin(loop, Millis(20));
    loop.startTimer(Millis(30), false, [&] { order.push_back("started by the handler"); });
    loop.post([&] {
      loop.startTimer(Millis(31), false, [&] { order.push_back("started by its posted call"); });
    });
  });
  loop.startTimer(Millis(45), false, [&] { order.push_back("due at 45 ms"); });
  ASSERT_TRUE(this->waitFor([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<std::string>{"started by the handler", "started by its posted call",
                                             "due at 45 ms"}));
}

TYPED_TEST_P(EventLoopContract, AfterOutputHasLeftAHandlersTimersCountFromThen) {
  if (TypeParam::kVirtual) GTEST_SKIP() << "a handler takes no time in virtual time";
  auto& loop = this->subject;
  Millis sent{}, fired{};
  loop.startTimer(Millis(5), false, [&] {
    Spin(loop, Millis(10));
    loop.outputLeft();
    sent = loop.now();
    loop.startTimer(Millis(10), false, [&] { fired = loop.now(); });
  });
  ASSERT_TRUE(this->waitFor([&] { return fired != Millis{}; }));
  EXPECT_GE(fired - sent, Millis(10));
}

TYPED_TEST_P(EventLoopContract, AfterANestedWaitAHandlersTimersCountFromTheEndOfTheWait) {
  auto& loop = this->subject;
  bool waitOver = false;
  Millis waited{}, fired{};
  loop.startTimer(Millis(20), false, [&] { waitOver = true; });
  loop.startTimer(Millis(1), false, [&] {
    loop.runUntil([&] { return waitOver; });
    waited = loop.now();
    loop.startTimer(Millis(10), false, [&] { fired = loop.now(); });
  });
  ASSERT_TRUE(this->waitFor([&] { return fired != Millis{}; }));
  EXPECT_GE(fired - waited, Millis(10));
  this->expectAt(waited, Millis(20), "end of the wait");
}

TYPED_TEST_P(EventLoopContract, InsideANestedWaitAHandlerWithoutAMomentCountsFromNow) {
  auto& loop = this->subject;
  TestPipe data;
  bool over = false;
  Millis started{}, fired{};
  this->waitInATimersHandler(
      data,
      [&] {
        started = loop.now();
        loop.startTimer(Millis(10), false, [&] {
          fired = loop.now();
          over = true;
        });
      },
      over);
  EXPECT_GE(fired - started, Millis(10));
  this->expectAt(started, Millis(30), "descriptor data");
}

TYPED_TEST_P(EventLoopContract, InsideANestedWaitACallPostedCountsFromWhenItWasPosted) {
  auto& loop = this->subject;
  TestPipe data;
  bool over = false;
  Millis posted{}, started{}, fired{};
  this->waitInATimersHandler(
      data,
      [&] {
        posted = loop.now();
        loop.post([&] {
          started = loop.now();
          loop.startTimer(Millis(10), false, [&] {
            fired = loop.now();
            over = true;
          });
        });
      },
      over);
  EXPECT_GE(fired - posted, Millis(10));
  EXPECT_GE(fired - started, Millis(10));
}

// Inside the wait, a handler due at 10 ms works for 20 ms, then starts 30 ms: that counts
// from its 10 ms and so comes before a timer due at 45 ms.
TYPED_TEST_P(EventLoopContract, InsideANestedWaitATimersHandlerCountsFromItsDueTime) {
  if (TypeParam::kVirtual) GTEST_SKIP() << "a handler takes no time in virtual time";
  auto& loop = this->subject;
  bool over = false;
  std::vector<std::string> order;
  loop.startTimer(Millis(1), false, [&] { loop.runUntil([&] { return over; }); });
  loop.startTimer(Millis(10), false, [&] {
    Spin(loop, Millis(20));
    loop.startTimer(Millis(30), false, [&] { order.push_back("started by the handler"); });
  });
  loop.startTimer(Millis(45), false, [&] {
    order.push_back("due at 45 ms");
    over = true;
  });
  ASSERT_TRUE(this->waitFor([&] { return over; }));
  EXPECT_EQ(order, (std::vector<std::string>{"started by the handler", "due at 45 ms"}));
}

// Stood still past their due times, a one-shot timer runs at once when the loop goes on, and
// a repeating one ticks once, then keeps its period from then: no tick is due before it was
// started, and missed ticks are not delivered all at once.
TYPED_TEST_P(EventLoopContract, OverdueTimersRunOnceWhenTheLoopGoesOn) {
  auto& loop = this->subject;
  // Virtual time runs the timeline at ten times the length, as the tests of the line watch do.
  const int scale = TypeParam::kVirtual ? 10 : 1;
  const Millis start = loop.now();
  std::vector<Millis> ticks, once;
  loop.startTimer(Millis(100) * scale, true, [&] { ticks.push_back(loop.now() - start); });
  loop.startTimer(Millis(150) * scale, false, [&] { once.push_back(loop.now() - start); });
  this->runFor(Millis(120) * scale);
  TypeParam::standStill(loop, Millis(350) * scale);  // now 470
  this->runFor(Millis(150) * scale);
  ASSERT_EQ(ticks.size(), 3U);
  ASSERT_EQ(once.size(), 1U);
  this->expectAt(ticks[0], Millis(100) * scale, "first tick");
  this->expectAt(ticks[1], Millis(470) * scale, "tick after the stall");
  this->expectAt(ticks[2], Millis(570) * scale, "tick a period later");
  this->expectAt(once[0], Millis(470) * scale, "one-shot after the stall");
  EXPECT_GE(ticks[2] - ticks[1], Millis(100) * scale - Millis(1));
}

TYPED_TEST_P(EventLoopContract, PostedCallsRunInOrderOnceThePosterHasReturned) {
  auto& loop = this->subject;
  std::vector<std::string> order;
  loop.startTimer(Millis(1), false, [&] {
    loop.post([&] {
      order.push_back("first");
      loop.post([&] { order.push_back("posted by the first"); });
    });
    loop.post([&] { order.push_back("second"); });
    order.push_back("poster returns");
  });
  ASSERT_TRUE(this->waitFor([&] { return order.size() == 4; }));
  EXPECT_EQ(order,
            (std::vector<std::string>{"poster returns", "first", "second", "posted by the first"}));
}

TYPED_TEST_P(EventLoopContract, QuitEndsEveryLevel) {
  auto& loop = this->subject;
  bool inner = true, outer = true, later = false;
  loop.startTimer(Millis(1), false, [&] {
    inner = loop.runUntil([] { return false; });
    later = loop.runUntil([] { return false; });
  });
  loop.startTimer(Millis(5), false, [&] { loop.quit(); });
  outer = loop.runUntil([] { return false; });
  EXPECT_FALSE(inner);
  EXPECT_FALSE(later);
  EXPECT_FALSE(outer);
  EXPECT_TRUE(loop.quitRequested());
  TypeParam::afterQuit();
}

// Level-triggered: a handler that takes one byte of three runs three times; once the watch
// is removed, data that arrives stays unread.
TYPED_TEST_P(EventLoopContract, AReadyDescriptorRunsItsHandlerUntilItsWatchIsRemoved) {
  auto& loop = this->subject;
  TestPipe pipe;
  std::string taken;
  const EventLoop::WatchId watch = loop.watchDescriptor(
      pipe.readEnd(), EventLoop::Readiness::Readable, [&] { taken += pipe.takeOne(); });
  pipe.put("abc");
  ASSERT_TRUE(this->waitFor([&] { return taken.size() == 3; }));
  loop.removeWatch(watch);
  pipe.put("z");
  this->runFor(Millis(30));
  EXPECT_EQ(taken, "abc");
}

TYPED_TEST_P(EventLoopContract, APausedWatchStaysSilentUntilItResumes) {
  auto& loop = this->subject;
  TestPipe pipe;
  std::string taken;
  const EventLoop::WatchId watch = loop.watchDescriptor(
      pipe.readEnd(), EventLoop::Readiness::Readable, [&] { taken += pipe.takeOne(); });
  loop.setWatchEnabled(watch, false);
  pipe.put("a");
  this->runFor(Millis(30));
  EXPECT_EQ(taken, "");
  loop.setWatchEnabled(watch, true);
  ASSERT_TRUE(this->waitFor([&] { return taken == "a"; }));
  loop.removeWatch(watch);
}

// Two descriptors ready together: whichever handler runs first removes both watches, its own
// and the other's, and the other handler never runs.
TYPED_TEST_P(EventLoopContract, AHandlerMayRemoveAWatchReadyInTheSameRound) {
  auto& loop = this->subject;
  TestPipe first, second;
  int ran = 0;
  EventLoop::WatchId watches[2] = {};
  auto removeBoth = [&] {
    ++ran;
    loop.removeWatch(watches[0]);
    loop.removeWatch(watches[1]);
  };
  first.put("1");
  second.put("2");
  watches[0] = loop.watchDescriptor(first.readEnd(), EventLoop::Readiness::Readable, removeBoth);
  watches[1] = loop.watchDescriptor(second.readEnd(), EventLoop::Readiness::Readable, removeBoth);
  ASSERT_TRUE(this->waitFor([&] { return ran > 0; }));
  this->runFor(Millis(30));
  EXPECT_EQ(ran, 1);
}

// A socket watched for reading and for writing at once (a line with bytes waiting to go out):
// the writer runs while there is room, and pausing it leaves the reader to run alone.
TYPED_TEST_P(EventLoopContract, OneDescriptorWatchedForReadingAndWriting) {
  auto& loop = this->subject;
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  int readable = 0, writable = 0;
  EventLoop::WatchId writer = 0;
  const EventLoop::WatchId reader =
      loop.watchDescriptor(ends[0], EventLoop::Readiness::Readable, [&] {
        char byte;
        EXPECT_EQ(::read(ends[0], &byte, 1), 1);
        ++readable;
      });
  writer = loop.watchDescriptor(ends[0], EventLoop::Readiness::Writable, [&] {
    ++writable;
    loop.setWatchEnabled(writer, false);
  });
  ASSERT_TRUE(this->waitFor([&] { return writable == 1; }));
  EXPECT_EQ(readable, 0);
  ASSERT_EQ(::write(ends[1], "r", 1), 1);
  ASSERT_TRUE(this->waitFor([&] { return readable == 1; }));
  EXPECT_EQ(writable, 1);
  loop.removeWatch(reader);
  loop.removeWatch(writer);
  ::close(ends[0]);
  ::close(ends[1]);
}

REGISTER_TYPED_TEST_SUITE_P(
    EventLoopContract, TimersRunInTheOrderTheyAreDueAndNeverEarly,
    AStoppedTimerStaysSilentThoughItWasDueTogether, TimersGoOnInsideANestedWaitOfATimersHandler,
    ATimerStartedByAHandlerCountsFromItsEventsMoment,
    AfterOutputHasLeftAHandlersTimersCountFromThen,
    AfterANestedWaitAHandlersTimersCountFromTheEndOfTheWait,
    InsideANestedWaitAHandlerWithoutAMomentCountsFromNow,
    InsideANestedWaitACallPostedCountsFromWhenItWasPosted,
    InsideANestedWaitATimersHandlerCountsFromItsDueTime, OverdueTimersRunOnceWhenTheLoopGoesOn,
    PostedCallsRunInOrderOnceThePosterHasReturned, QuitEndsEveryLevel,
    AReadyDescriptorRunsItsHandlerUntilItsWatchIsRemoved, APausedWatchStaysSilentUntilItResumes,
    AHandlerMayRemoveAWatchReadyInTheSameRound, OneDescriptorWatchedForReadingAndWriting);

}  // namespace zonbel::test
