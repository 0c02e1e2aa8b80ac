// When a reload of the headless program may come: never in the middle of a call. A timeline on
// the virtual-time loop through each part of one (2 rings, 1 minute).
#include <gtest/gtest.h>

#include "paging/CallUnderWay.h"
#include "service/HeadlessRun.h"
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

class ReloadWait : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    start();
    form().RingsToTrigger.setText("2");
    form().Minutes.setText("1");
    click(okButton());
    loop.runFor(Millis(100));
  }
  bool underWay() { return CallUnderWay(form().WatchStatus()); }
  // Runs until the status line starts with `text` (within the longest part of a call).
  bool reached(const std::string& text) {
    return loop.runUntil([&] { return status().rfind(text, 0) == 0; }, Millis(70000));
  }
  bool dialling() { return reached(" Dialing Pager"); }
};

TEST_F(ReloadWait, EachPartOfACallHoldsItAndTheWaitForTheNextFreesIt) {
  ASSERT_EQ(status(), " Waiting For A Call");
  EXPECT_FALSE(underWay());
  ring();
  loop.runFor(Millis(100));
  EXPECT_TRUE(underWay()) << "one ring of two counted";
  loop.runFor(Millis(11000));
  ASSERT_EQ(status(), "User Hung-Up Before Trigger");
  EXPECT_FALSE(underWay()) << "the caller hung up";
  ring();
  loop.runFor(Millis(1000));
  ring();
  loop.runFor(Millis(100));
  EXPECT_TRUE(underWay()) << "countdown: " << status();
  ASSERT_TRUE(dialling());
  EXPECT_TRUE(underWay()) << "the dial";
  line.deliver("\r\nBUSY\r\n");
  ASSERT_TRUE(reached(" Dialout To Pager In"));
  EXPECT_TRUE(underWay()) << "the busy retry's countdown";
  ASSERT_TRUE(dialling());
  ASSERT_TRUE(reached(" Hanging Up"));
  EXPECT_TRUE(underWay()) << "the hang-up";
  ASSERT_TRUE(reached(" Waiting For A Call"));
  EXPECT_FALSE(underWay());
  line.pullPlug("gone");
  loop.runFor(Millis(100));
  EXPECT_FALSE(underWay()) << "a lost modem with no page to hold: " << status();
}

TEST_F(ReloadWait, APageHeldForALostModemHoldsIt) {
  ring();
  loop.runFor(Millis(1000));
  ring();
  loop.runFor(Millis(100));
  line.failOpenWith("ie_BadId - Specified comport doesn't exist");
  line.pullPlug("gone");
  ASSERT_TRUE(
      loop.runUntil([&] { return logged("Page Held Until Modem Returns"); }, Millis(70000)));
  EXPECT_FALSE(form().MinuteTimer.Enabled());
  EXPECT_TRUE(underWay());
}

}  // namespace
}  // namespace zonbel::test
