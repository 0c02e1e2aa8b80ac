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

// The time text is made once a second: each line still carries the second it was added in,
// across a second's end, and when the wall clock is set back or forward.
TEST(CallLog, EachLineCarriesItsOwnSecondWhenTheClockMovesOnOrIsSet) {
  VirtualEventLoop loop;  // Tue Jun 03 14:05:09 1997, at the start of that second
  CallLog log(loop);
  struct Step {
    Millis after;           // virtual time that passes first
    std::time_t setWallTo;  // then the wall clock is set (0: left alone)
    const char* stamp;
  };
  const Step steps[] = {
      {Millis(999), 0, "Tue Jun 03 14:05:09 1997"},
      {Millis(1), 0, "Tue Jun 03 14:05:10 1997"},
      {Millis(0), 865346709 - 3600, "Tue Jun 03 13:05:09 1997"},
      {Millis(0), 865346710, "Tue Jun 03 14:05:10 1997"},
      {Millis(86400000), 0, "Wed Jun 04 14:05:10 1997"},
  };
  for (const Step& step : steps) {
    loop.runFor(step.after);
    if (step.setWallTo) loop.setWallTime(step.setWallTo);
    log.AddLogEntry("Dialed Pager");
    EXPECT_EQ(log.Lines()[log.Lines().Count() - 1],
              std::string(" ") + step.stamp + "  Dialed Pager");
  }
}

}  // namespace
}  // namespace zonbel
