// The call log's lines.
#include <gtest/gtest.h>

#include "calllog/CallLog.h"
#include "components/VirtualEventLoop.h"

namespace zonbel {
namespace {

using namespace std::chrono_literals;

TEST(CallLog, LinesAreTheTimeTextAndTheMessage27CharactersLonger) {
  VirtualEventLoop loop;  // Tue Jun 03 14:05:09 1997
  CallLog log(loop);
  log.AddLogEntry("Dialed Pager");
  loop.runFor(Millis(400));
  log.AddLogEntry("Countdown Aborted");
  log.AddLogEntry("Countdown Aborted");
  ASSERT_EQ(log.Lines().Count(), 3u);
  EXPECT_EQ(log.Lines()[0], " Tue Jun 03 14:05:09 1997  Dialed Pager");
  EXPECT_EQ(log.Lines()[0].size(), 39u);
  EXPECT_EQ(log.Lines()[1], " Tue Jun 03 14:05:09 1997  Countdown Aborted");
  EXPECT_EQ(log.Lines()[2], log.Lines()[1]);
  EXPECT_EQ(log.Lines()[1].size(), 44u);
}

TEST(CallLog, TheStampFollowsTheWallClock) {
  VirtualEventLoop loop;
  loop.setWallTime(1167609600 + 86400 * 35 + 3 * 3600 + 7 * 60);  // Mon Feb 05 03:07:00 2007
  CallLog log(loop);
  loop.runFor(61s);
  log.AddLogEntry("Zonbel Initiated");
  EXPECT_EQ(log.Lines()[0], " Mon Feb 05 03:08:01 2007  Zonbel Initiated");
}

}  // namespace
}  // namespace zonbel
