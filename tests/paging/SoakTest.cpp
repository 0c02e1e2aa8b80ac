// Ten thousand calls in virtual time, busy replies mixed in: the log holds exactly one line
// per event and the program ends each call back in " Waiting For A Call".
#include "tests/paging/PagingFixture.h"

namespace zonbel::test {
namespace {

class Soak : public PagingFixture {};

TEST_F(Soak, TenThousandCallsWithBusyRepliesMixedIn) {
  constexpr int kCalls = 10000;
  modem.atReplyDelay = Millis(5);
  startWatching("1", "0");
  std::size_t expectedLines = 1;
  for (int call = 0; call < kCalls; ++call) {
    bool busy = call % 7 == 3;
    modem.dialReply = busy ? std::optional<std::string>("\r\nBUSY\r\n") : std::nullopt;
    modem.dialReplyDelay = Millis(2500);
    ring();
    expectedLines += 2;  // Countdown Initiated, Dialed Pager
    ASSERT_TRUE(runUntilStatus(" Dialing Pager", 5s)) << "call " << call;
    if (busy) {
      ASSERT_TRUE(loop.runUntil([&] { return form().BusyRetry; }, 5s));
      modem.dialReply.reset();
      expectedLines += 2;  // Busy, Reseting Timer, Dialed Pager
      ASSERT_TRUE(loop.runUntil([&] { return !form().BusyRetry; }, 5s));
    }
    ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 40s)) << "call " << call;
    loop.runFor(10s);  // the burst ends quietly: a countdown has ticked
    ASSERT_EQ(form().CallLog->Lines().Count(), expectedLines) << "call " << call;
  }
  EXPECT_TRUE(app->boxes.empty());
  EXPECT_FALSE(form().MinuteTimer.Running() || form().ResetRinger.Running());
}

}  // namespace
}  // namespace zonbel::test
