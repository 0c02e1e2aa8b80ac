// Ten thousand calls in virtual time, busy replies mixed in: the log holds exactly one line
// per event and the program ends each call back in " Waiting For A Call".
#include "tests/paging/PagingFixture.h"

namespace zonbel::test {
namespace {

class Soak : public PagingFixture {};

TEST_F(Soak, TenThousandCallsWithBusyRepliesMixedIn) {
  constexpr int kCalls = 10000;
  line.atReplyAfter = Millis(5);
  startWatching("1", "0");
  std::size_t expectedLines = 1;
  for (int call = 0; call < kCalls; ++call) {
    bool busy = call % 7 == 3;
    line.dialReply = busy ? std::optional<std::string>("BUSY") : std::nullopt;
    line.dialReplyAfter = Millis(2500);
    line.ring();
    expectedLines += 2;  // Countdown Initiated, Dialed Pager
    ASSERT_TRUE(runUntilStatus(" Dialing Pager", Millis(5000))) << "call " << call;
    if (busy) {
      ASSERT_TRUE(loop.runUntil([&] { return form().BusyRetry; }, Millis(5000)));
      line.dialReply.reset();
      expectedLines += 2;  // Busy, Reseting Timer, Dialed Pager
      ASSERT_TRUE(loop.runUntil([&] { return !form().BusyRetry; }, Millis(5000)));
    }
    ASSERT_TRUE(runUntilStatus(" Waiting For A Call", Millis(40000))) << "call " << call;
    loop.runFor(Millis(10000));  // the burst ends quietly: a countdown has ticked
    ASSERT_EQ(form().CallLog->Lines().Count(), expectedLines) << "call " << call;
  }
  EXPECT_TRUE(app->boxes.empty());
  EXPECT_FALSE(form().MinuteTimer.Running() || form().ResetRinger.Running());
}

}  // namespace
}  // namespace zonbel::test
