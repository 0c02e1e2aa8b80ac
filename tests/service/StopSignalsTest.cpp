// The stop and reload signals of this very process, through the loop: a SIGHUP that reloads
// is read from its signalfd (several at once ask for one reading) and ends nothing; a stop
// signal reaches the stop through the loop; the signals' handling and mask are put back.
#include <gtest/gtest.h>
#include <signal.h>

#include "components/VirtualEventLoop.h"
#include "service/StopSignals.h"

namespace zonbel::test {
namespace {

bool Blocked(int signal) {
  sigset_t mask;
  ::sigprocmask(SIG_SETMASK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

TEST(StopSignals, SighupsReloadThroughTheLoopAndAStopStops) {
  VirtualEventLoop loop;
  int reloads = 0, stops = 0;
  {
    StopSignals signals(
        loop, [&] { ++stops; }, [&] { ++reloads; });
    EXPECT_TRUE(Blocked(SIGHUP));
    EXPECT_FALSE(Blocked(SIGTERM)) << "a stop must break off a call that waits";
    ::raise(SIGHUP);
    ::raise(SIGHUP);
    EXPECT_EQ(reloads, 0) << "not from the signal, only from the loop";
    ASSERT_TRUE(loop.waitForDescriptors([&] { return reloads > 0; }, Millis(5000)));
    loop.runPending();
    EXPECT_EQ(reloads, 1);
    ::raise(SIGHUP);
    ASSERT_TRUE(loop.waitForDescriptors([&] { return reloads > 1; }, Millis(5000)));
    ::raise(SIGINT);
    ASSERT_TRUE(loop.waitForDescriptors([&] { return stops > 0; }, Millis(5000)));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(reloads, 2);
    ::raise(SIGHUP);  // during the end: taken, not left to end the process
  }
  EXPECT_FALSE(Blocked(SIGHUP));
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
}  // namespace zonbel::test
