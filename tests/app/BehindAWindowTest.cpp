// The rings of a call that come while a window stays open (the lost modem's box, the log
// window) are counted and paged as with no window: a timeline on the virtual clock, where the
// window's wait runs the program's events as Qt's own loop does behind a real one.
#include <ostream>

#include "tests/paging/PagingFixture.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

class BehindAWindow;

struct OpenWindow {
  const char* name;
  // Loses the modem (its box shown) and leaves a window open for `open`.
  void (*loseTheModemAndLeaveOpen)(BehindAWindow& program, Millis open);
};

std::ostream& operator<<(std::ostream& out, const OpenWindow& w) { return out << w.name; }

class BehindAWindow : public PagingFixture, public ::testing::WithParamInterface<OpenWindow> {
 public:
  void pullPlug() {
    line.failOpenWith("ie_BadId - Specified comport doesn't exist");
    line.pullPlug("the device was removed");
    loop.runPending();
  }
  void leaveBoxOpen(Millis open) { app->boxOpenFor = open; }
  void openLogWindowFor(Millis open) {
    app->modalOpenFor = open;
    choose(form().CallLogging1);
  }
};

const OpenWindow kWindows[] = {
    {"the lost modem's box",
     [](BehindAWindow& program, Millis open) {
       program.leaveBoxOpen(open);
       program.pullPlug();
     }},
    {"the log window",
     [](BehindAWindow& program, Millis open) {
       program.pullPlug();
       program.openLogWindowFor(open);
     }},
};

// The modem comes back 1 s after the loss, and a call rings twice, 6 s apart, once the
// program watches again: the page goes out the countdown's 2 s after the second ring.
TEST_P(BehindAWindow, ACallIsPagedOnTime) {
  startWatching("2", "0");
  const Millis lostAt = loop.now();
  Millis lastRingAt{};
  loop.startTimer(
      1s, false, [&] { line.failOpenWith(""); }, "the modem back");
  for (Millis ringAt : {10s, 16s}) {
    loop.startTimer(
        ringAt, false,
        [&] {
          ring();
          lastRingAt = loop.now();
        },
        "a ring");
  }
  GetParam().loseTheModemAndLeaveOpen(*this, 2min);
  ASSERT_GE(loop.now(), lostAt + 2min);  // the window was open all along

  EXPECT_EQ(lastRingAt, lostAt + 16s);
  EXPECT_EQ(dialCount(), 1);
  EXPECT_EQ(lastDialAt(), (lastRingAt + 2s).count());
  EXPECT_EQ(countLogged("User Hung-Up Before Trigger"), 0);
  EXPECT_EQ(countLogged("Modem Back On COM2"), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, BehindAWindow, ::testing::ValuesIn(kWindows), PrintedName());

}  // namespace
}  // namespace zonbel::test
