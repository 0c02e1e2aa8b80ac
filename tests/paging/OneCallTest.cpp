// The road of one call, second by second: 2 rings to trigger, 5 minutes to wait.
#include "tests/paging/PagingFixture.h"

namespace zonbel::test {
namespace {

class OneCall : public PagingFixture {
 protected:
  void at(long ms) {
    ASSERT_GE(ms, loop.now().count());
    loop.runFor(Millis(ms) - loop.now());
  }
};

TEST_F(OneCall, FromTheFirstRingToWatchingAgain) {
  startWatching("2", "5");
  EXPECT_EQ(status(), " Waiting For A Call");
  Millis watchFrom = loop.now();

  at(10000);
  ring();
  loop.runPending();
  EXPECT_EQ(status(), " 1 Ring(s) Detected");
  at(16000);
  ring();
  loop.runPending();
  EXPECT_EQ(status(), " 2 Ring(s) Detected");
  EXPECT_EQ(logMessages().back(), "Countdown Initiated");

  at(16999);
  EXPECT_FALSE(abortButton().Visible());
  at(17000);
  EXPECT_EQ(status(), " Dialout To Pager In 05:00");
  EXPECT_TRUE(abortButton().Visible());
  at(18000);
  EXPECT_EQ(status(), " Dialout To Pager In 04:59");
  at(317000);
  EXPECT_EQ(status(), " Dialout To Pager In 00:00");
  at(318000);
  EXPECT_EQ(status(), " Dialing Pager");
  EXPECT_FALSE(abortButton().Visible());

  // Wall clock 14:05:09 at start, so the page goes out at 14:10.
  auto sent = sentSince(watchFrom);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), (std::pair<long, std::string>{318000, "ATDT853-1212,,,,,,,999-1410\r"}));

  // The dial time-out: 29.7 s, then twice the cancel pause, the CR, the pause, the event.
  at(347919);
  EXPECT_EQ(status(), " Dialing Pager");
  at(348030);
  EXPECT_EQ(status(), " Hanging Up");
  at(349029);
  EXPECT_EQ(status(), " Hanging Up");
  ASSERT_TRUE(runUntilStatus(" Waiting For A Call", 2s));
  EXPECT_EQ(loop.now(), Millis(349060));

  sent = sentSince(Millis(318001));
  EXPECT_EQ(sent, (std::vector<std::pair<long, std::string>>{{347920, "\r"}, {349030, "AT\r"}}));
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Zonbel Initiated", "Countdown Initiated",
                                                     "Dialed Pager"}));
  EXPECT_TRUE(app->boxes.empty());
}

}  // namespace
}  // namespace zonbel::test
