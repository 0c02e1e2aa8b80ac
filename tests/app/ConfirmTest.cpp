// Leaving a settings field, the OK command and what reaches ZONBEL.CFG.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "settings/ConfigCodec.h"
#include "settings/ConfigFile.h"
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

using Strings = std::vector<std::string>;

// Each test drives the window through focus, typing and clicks, then checks two places that can
// differ: the record in programWide, which takes an edit when its field is left, and ZONBEL.CFG,
// which is written at OK only while SettingsChanged is set.
class Confirm : public ProgramFixture {
 protected:
  // Goes by the file on disk, since programWide.Settings can hold an edit that was not saved.
  SettingsRecord saved() {
    SettingsRecord record{};
    LoadConfig(SplitExePath((folder / "zonbel").string()), record);
    return record;
  }
  void leaveTo(Control& next) { focus(next); }
  void clickOk() { click(form().BitBtn2); }
  // A new start of the program in the same folder, without a file and with nothing shown.
  void freshStart() {
    // The old program ends before the programWide it works on is replaced, and the file goes
    // before start() so that the built-in values show.
    program.reset();
    std::filesystem::remove(configFile());
    programWide = ProgramWide{};
    app->boxes.clear();
    start();
  }
};

TEST_F(Confirm, LeavingAFieldWithoutAnEditChangesNothing) {
  start();
  focus(form().Number);
  leaveTo(form().Send);
  leaveTo(form().BitBtn1);
  EXPECT_FALSE(programWide.SettingsChanged);
  click(form().BitBtn2);
  EXPECT_FALSE(std::filesystem::exists(configFile()));
}

// The comparison is made on leaving, against the record and not against the start-up values.
// "853-1212 " is stored for its trailing space, so typing "853-1212" again is a second difference,
// and the flag stays set although the record is back where it began.
TEST_F(Confirm, AnEditRestoredBeforeLeavingIsNoChangeOneRestoredAfterLeavingIs) {
  start();
  type(form().Send, "999-TIME");
  type(form().Send, "999-Time");
  leaveTo(form().Number);
  EXPECT_FALSE(programWide.SettingsChanged);
  type(form().Number, "853-1212 ");
  leaveTo(form().Seconds);
  type(form().Number, "853-1212");
  leaveTo(form().Seconds);
  EXPECT_TRUE(programWide.SettingsChanged);
  EXPECT_EQ(TextOf(programWide.Settings.CfgNumber), "853-1212");
  click(form().BitBtn2);
  EXPECT_TRUE(std::filesystem::exists(configFile()));
}

TEST_F(Confirm, EnterInTheNumberFieldTakesTheEditOverAndSavesIt) {
  start();
  type(form().Number, "555-0100");
  pressEnter();  // the field keeps the focus until hiding it takes it away
  EXPECT_TRUE(form().Watching);
  EXPECT_EQ(TextOf(saved().CfgNumber), "555-0100");
  EXPECT_EQ(form().ActiveControl(), nullptr);
}

// While the window is inactive, hiding the focused field does not take its edit over, so OK finds
// no change and writes nothing. Activation then sets the flag, but the file waits for the next OK.
TEST_F(Confirm, AnInactiveWindowTakesTheEditOverAtItsNextActivation) {
  start();
  type(form().Number, "555-0100");
  form().setActive(false);
  pressEnter();
  EXPECT_TRUE(form().Watching);
  EXPECT_FALSE(std::filesystem::exists(configFile()));
  form().setActive(true);
  EXPECT_TRUE(programWide.SettingsChanged);
  choose(form().Setup1);
  click(form().BitBtn2);
  EXPECT_EQ(TextOf(saved().CfgNumber), "555-0100");
}

TEST_F(Confirm, AStoredTwelveRingsShowsAsOneAndIsSavedAsOne) {
  SettingsRecord stored = DefaultSettings();
  stored.CfgRings = 12;
  stored.CfgReserved1[0] = 0x77;
  SaveConfig(SplitExePath((folder / "zonbel").string()), stored);
  start();
  EXPECT_EQ(form().RingsToTrigger.Text(), "1");
  // Passing through the field is enough: it shows "1", the record holds 12, so leaving it stores 1
  // and marks a change without a key typed.
  focus(form().RingsToTrigger);
  leaveTo(form().Minutes);
  click(form().BitBtn2);
  EXPECT_EQ(saved().CfgRings, 1);
  EXPECT_EQ(saved().CfgReserved1[0], 0x77);  // the reserved bytes go back as they came
}

TEST_F(Confirm, ASaveThatWorkedClearsTheChangeSoOnlyANewEditWritesAgain) {
  start();
  type(form().Minutes, "3");
  click(form().BitBtn2);
  ASSERT_TRUE(std::filesystem::exists(configFile()));
  EXPECT_FALSE(programWide.SettingsChanged);
  // With the file gone, a later write would show as the file's return.
  std::filesystem::remove(configFile());
  choose(form().Setup1);
  click(form().BitBtn2);
  EXPECT_FALSE(std::filesystem::exists(configFile()));
  choose(form().Setup1);
  type(form().Minutes, "4");
  click(form().BitBtn2);
  EXPECT_EQ(saved().CfgMinutes, 4);
}

TEST_F(Confirm, APortThatFailsStillSavesWhatWasTyped) {
  struct Case {
    const char* what;
    std::function<void()> confirm;
  } cases[] = {{"OK clicked", [this] { clickOk(); }},
               {"Enter in the field", [this] { pressEnter(); }}};
  // Set once for both cases, as freshStart() leaves the line alone.
  line.failOpenWith("ie_BadId - Specified comport doesn't exist");
  for (const auto& c : cases) {
    freshStart();
    type(form().Number, "555-0100");
    c.confirm();
    EXPECT_EQ(app->boxTexts(), (Strings{"Bummer, You Must Have Picked A Wrong Port...",
                                        "ie_BadId - Specified comport doesn't exist."}))
        << c.what;
    EXPECT_EQ(TextOf(saved().CfgNumber), "555-0100") << c.what;
    // The flag follows the save, not the port: the file was written, so nothing is left to save.
    EXPECT_FALSE(programWide.SettingsChanged) << c.what;
    EXPECT_TRUE(form().AutoOK.Enabled()) << c.what;
    EXPECT_TRUE(settingsControlsVisible()) << c.what;
  }
}

TEST_F(Confirm, APortThatFailsAndASaveThatFailsShowBothAndKeepTheChange) {
  start();
  type(form().Minutes, "3");
  // A directory under the file's name makes the save fail; it is made after start(), which
  // therefore still finds no file.
  std::filesystem::create_directory(configFile());
  line.failOpenWith("ie_BadId - Specified comport doesn't exist");
  click(form().BitBtn2);
  // The save's message takes the place of the port's own "ie_BadId" text, so there are two boxes
  // and not three.
  EXPECT_EQ(app->boxTexts(), (Strings{"Bummer, You Must Have Picked A Wrong Port...",
                                      "Cannot create file " + configFile().string() + "."}));
  EXPECT_TRUE(programWide.SettingsChanged);
  EXPECT_TRUE(form().AutoOK.Enabled());
}

TEST_F(Confirm, ASaveThatFailsLeavesWatchingOnAndTheNextOkTriesAgain) {
  start();
  type(form().Minutes, "3");
  std::filesystem::create_directory(configFile());  // a ZONBEL.CFG that cannot be replaced
  click(form().BitBtn2);
  EXPECT_TRUE(form().Watching);
  EXPECT_FALSE(form().AutoOK.Enabled());
  EXPECT_EQ(app->boxTexts(), (Strings{"Cannot create file " + configFile().string() + "."}));
  std::filesystem::remove(configFile());
  // Nothing is typed after Setup: the 3 reaches the file only because the failed save left
  // SettingsChanged set.
  choose(form().Setup1);
  click(form().BitBtn2);
  EXPECT_EQ(saved().CfgMinutes, 3);
}

}  // namespace
}  // namespace zonbel::test
