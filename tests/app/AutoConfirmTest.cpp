// The five-minute auto-confirm, the help panel and the modal windows, as timelines.
#include <gtest/gtest.h>

#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

using Strings = std::vector<std::string>;

class AutoConfirm : public ProgramFixture {
 protected:
  void at(long seconds) { loop.runFor(Millis(seconds * 1000) - loop.now()); }
  // A key press or mouse click in the main window, as the ui layer reports it.
  void touch() {
    loop.dispatch([this] { form().UserTouched(); });
  }
  // The user types `text` into a field, key by key: each key is a touch.
  void typeKeys(Edit& field, const std::string& text) {
    loop.dispatch([&] { field.SetFocus(); });
    for (std::size_t typed = 1; typed <= text.size(); ++typed) {
      touch();
      loop.dispatch([&] { field.setText(text.substr(0, typed)); });
    }
  }
  // The virtual time, in seconds, at which the program first sent "AT": the confirmation.
  double confirmedAt() const {
    return sent().empty() ? -1 : static_cast<double>(sent().front().first) / 1000;
  }
};

TEST_F(AutoConfirm, TouchingNothingConfirmsFiveMinutesAfterStart) {
  start();
  at(299);
  EXPECT_TRUE(settingsControlsVisible());
  at(301);
  EXPECT_EQ(confirmedAt(), 300);
  EXPECT_TRUE(settingsControlsHidden());
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_FALSE(form().AutoOK.Enabled());
  EXPECT_EQ(form().AutoOKTicks, 0);
}

TEST_F(AutoConfirm, HelpShownAtTwoAndAHalfAndHiddenTenMinutesLaterConfirmsThreeMinutesAfter) {
  start();
  at(150);
  choose(form().Help1);
  EXPECT_TRUE(helpPanel().Visible());
  EXPECT_TRUE(helpPanel().Focused());
  at(750);
  EXPECT_TRUE(sent().empty());
  choose(form().Help1);
  EXPECT_FALSE(helpPanel().Visible());
  at(1000);
  EXPECT_EQ(confirmedAt(), 750 + 180);
}

TEST_F(AutoConfirm, OkAfterThreeTicksThenSetupConfirmsTwoMinutesAfterSetup) {
  start();
  at(210);
  click(okButton());
  at(600);
  choose(form().Setup1);
  Millis setupAt = loop.now();
  at(719);
  EXPECT_TRUE(sentSince(setupAt).empty());
  at(721);
  EXPECT_EQ(sentSince(setupAt),
            (std::vector<std::pair<long, std::string>>{{720000, "AT\r"}}));
}

TEST_F(AutoConfirm, ConfirmsBehindAnOpenAboutWindow) {
  start();
  app->modalOpenFor = Millis(10 * 60000);
  at(60);
  choose(form().About2);  // open from 1:00 to 11:00
  EXPECT_EQ(app->modalShown, (std::vector<Form*>{&program->AboutBox}));
  EXPECT_EQ(confirmedAt(), 300);
  EXPECT_TRUE(form().Watching);
}

TEST_F(AutoConfirm, TheLogWindowShowsACopyTakenWhenItOpened) {
  start();
  app->modalOpenFor = Millis(10 * 60000);
  form().RingsToTrigger.setText("1");
  form().Minutes.setText("0");
  click(okButton());
  ring();
  choose(form().CallLogging1);  // the page is dialled while the window is open
  EXPECT_EQ(program->Form2.ListBox1.Items().Count(), 1u);
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated", "Dialed Pager"}));
  app->modalOpenFor = Millis(0);
  choose(form().CallLogging1);
  EXPECT_EQ(program->Form2.ListBox1.Items().Count(), 3u);
  EXPECT_EQ(program->Form2.ListBox1.ItemIndex(), -1);
}

TEST_F(AutoConfirm, AFailedAutoConfirmLeavesTheTimerOff) {
  line.failOpenWith("ie_BadId - Specified comport doesn't exist");
  start();
  at(301);
  EXPECT_EQ(app->boxes.size(), 2u);
  EXPECT_FALSE(form().AutoOK.Enabled());
  EXPECT_EQ(form().AutoOKTicks, 0);
  at(3600);
  EXPECT_EQ(app->boxes.size(), 2u);
  EXPECT_TRUE(settingsControlsVisible());
}

TEST_F(AutoConfirm, InWatchModeHelpSwitchesTheTimerOnAndItsOkFindsWatchingOn) {
  start();
  click(okButton());
  choose(form().Help1);
  choose(form().Help1);
  EXPECT_TRUE(form().AutoOK.Enabled());
  at(301);
  EXPECT_FALSE(form().AutoOK.Enabled());
  EXPECT_EQ(line.openings(), 1);
  EXPECT_TRUE(app->boxes.empty());
}

TEST_F(AutoConfirm, SetupInSetupModeOnlyHidesHelpSwitchesTheTimerOnAndSetsTheStatus) {
  start();
  at(90);
  choose(form().Help1);
  at(130);
  choose(form().Setup1);
  EXPECT_FALSE(helpPanel().Visible());
  EXPECT_TRUE(form().AutoOK.Enabled());
  EXPECT_EQ(status(), " Waiting For Set-Up");
  at(130 + 4 * 60 + 1);
  EXPECT_EQ(confirmedAt(), 130 + 4 * 60);  // one tick had counted before the help panel
}

TEST_F(AutoConfirm, TypingAtFourFiftyNineWaitsFiveMinutesFromTheLastKey) {
  start();
  at(299);
  typeKeys(form().Number, "555-01");  // half a number, then a pause to look it up
  at(301);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(settingsControlsVisible());
  EXPECT_FALSE(std::filesystem::exists(configFile()));
  at(330);
  typeKeys(form().Number, "555-0100");
  at(629);
  EXPECT_TRUE(sent().empty());
  at(631);
  EXPECT_EQ(confirmedAt(), 630);
  EXPECT_EQ(TextOf(programWide.Settings.CfgNumber), "555-0100");
  EXPECT_EQ(form().AutoOK.Enabled(), false);
}

TEST_F(AutoConfirm, EveryTouchRestartsTheFiveMinutesWhereverTheTimerStands) {
  struct Step {
    long at;
    enum { Touch, Ok, Setup, Help } what;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    long confirmedAt;
  } cases[] = {
      {"touches at 1:00 and 4:59", {{60, Step::Touch}, {299, Step::Touch}}, 599},
      {"a touch in the first second", {{0, Step::Touch}}, 300},
      {"a touch in watch mode, then Setup",
       {{210, Step::Ok}, {400, Step::Touch}, {600, Step::Setup}},
       900},  // not two minutes after Setup: the touch cleared the ticks counted before OK
      {"a touch while the help panel is shown",
       {{150, Step::Help}, {400, Step::Touch}, {750, Step::Help}},
       1050},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    program.reset();
    programWide = ProgramWide{};
    line.clearSent();
    loop.runFor(Millis(1));  // a fresh start on a clock that has moved on
    const Millis started = loop.now();
    start();
    for (const Step& step : c.steps) {
      loop.runFor(started + Millis(step.at * 1000) - loop.now());
      if (step.what == Step::Touch) touch();
      if (step.what == Step::Ok) click(okButton());
      if (step.what == Step::Setup) choose(form().Setup1);
      if (step.what == Step::Help) choose(form().Help1);
    }
    loop.runFor(started + Millis(c.confirmedAt * 1000 - 1000) - loop.now());
    EXPECT_TRUE(form().AutoOK.Enabled());
    loop.runFor(2s);
    EXPECT_FALSE(form().AutoOK.Enabled());
    EXPECT_TRUE(form().Watching);
  }
}

}  // namespace
}  // namespace zonbel::test
