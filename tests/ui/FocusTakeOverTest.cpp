// Leaving a settings field takes the six fields over into the settings, once per leave,
// however the focus leaves: Tab, a click on another field or button, or the OK command
// hiding the field it is in. In a window that is not active, the take-over waits for the
// window's next activation.
#include <QLineEdit>

#include "settings/ConfigFile.h"
#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

class FocusTakeOver : public UiFixture {
 protected:
  void SetUp() override {
    start();
    countLeaves();
  }
  // Types into the pager number field as a user does: a click in it, End, the keys.
  void typeIntoNumber(const QString& keys) {
    auto& number = widget<QLineEdit>("Number");
    click(number);
    ASSERT_TRUE(number.hasFocus());
    number.end(false);
    QTest::keyClicks(&number, keys);
  }
  std::string savedNumber() {
    SettingsRecord record{};
    LoadConfig(SplitExePath((folder / "zonbel").string()), record);
    return TextOf(record.CfgNumber);
  }
  std::string settingsNumber() { return TextOf(programWide.Settings.CfgNumber); }
};

struct Leave {
  const char* how;
  std::function<void()> leave;
  const char* focusedAfter;
};

TEST_F(FocusTakeOver, EveryWayOfLeavingAFieldTakesItOverOnce) {
  const Leave ways[] = {
      {"Tab", [] { press(Qt::Key_Tab); }, "Seconds"},
      {"Shift+Tab", [] { press(Qt::Key_Backtab, Qt::ShiftModifier); }, "Minutes"},
      {"a click in another field", [this] { click(widget("Send")); }, "Send"},
      {"a click on Test",
       [this] {
         form().BitBtn1.OnClick = nullptr;  // no dial: only where the focus goes matters
         click(widget("BitBtn1"));
       },
       "BitBtn1"}};
  for (const Leave& way : ways) {
    typeIntoNumber("9");
    leaves.clear();  // coming into the field left another one
    programWide.SettingsChanged = false;
    way.leave();
    EXPECT_EQ(leaves, std::vector<std::string>{"Number"}) << way.how;
    EXPECT_TRUE(programWide.SettingsChanged) << way.how;
    EXPECT_EQ(settingsNumber(), form().Number.Text()) << way.how;
    EXPECT_EQ(QApplication::focusWidget()->objectName(), way.focusedAfter) << way.how;
    EXPECT_EQ(form().ActiveControl()->Name(), way.focusedAfter) << way.how;
  }
}

TEST_F(FocusTakeOver, AClickOnOkTakesTheEditOverBeforeTheCommandSavesIt) {
  typeIntoNumber("7");
  click(widget("BitBtn2"));
  EXPECT_EQ(leaves, std::vector<std::string>{"Number"});
  EXPECT_TRUE(form().Watching);
  EXPECT_EQ(savedNumber(), "853-12127");
}

TEST_F(FocusTakeOver, EnterInAFieldTakesItOverWhenOkHidesItAndSavesIt) {
  typeIntoNumber("5");
  press(Qt::Key_Return);
  EXPECT_EQ(leaves, std::vector<std::string>{"Number"});
  EXPECT_TRUE(form().Watching);
  EXPECT_EQ(savedNumber(), "853-12125");
  EXPECT_EQ(form().ActiveControl(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), &main().clientArea());
}

TEST_F(FocusTakeOver, InAnInactiveWindowTheTakeOverWaitsForTheNextActivation) {
  typeIntoNumber("3");
  QWidget elsewhere;
  elsewhere.show();
  activate(elsewhere);
  EXPECT_TRUE(leaves.empty());  // the focus went to another window: no leave
  loop.dispatch([&] { form().BitBtn2Click(); });  // as the auto-confirm does
  EXPECT_TRUE(form().Watching);
  EXPECT_TRUE(leaves.empty());
  EXPECT_FALSE(std::filesystem::exists(configFile()));
  activate(main());
  EXPECT_EQ(leaves, std::vector<std::string>{"Number"});
  EXPECT_EQ(settingsNumber(), "853-12123");
  EXPECT_EQ(form().ActiveControl(), nullptr);
}

TEST_F(FocusTakeOver, OpeningAMenuIsNoLeave) {
  typeIntoNumber("1");
  press(Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_TRUE(leaves.empty());
  EXPECT_EQ(form().ActiveControl(), &form().Number);
}

TEST_F(FocusTakeOver, HelpTakesTheFocusFromAFieldWithOneLeave) {
  typeIntoNumber("2");
  loop.dispatch([&] { form().Help1Click(); });
  EXPECT_EQ(leaves, std::vector<std::string>{"Number"});
  EXPECT_EQ(QApplication::focusWidget(), &widget("Memo1"));
  EXPECT_EQ(form().ActiveControl(), &form().Memo1);
}

// Setup, and the help panel's hiding, leave no control with the focus: the first settings field
// takes it, so the next Tab goes on to the second.
TEST_F(FocusTakeOver, AfterSetupOrTheHelpPanelTheFirstFieldHasTheFocus) {
  auto& rings = widget<QLineEdit>("RingsToTrigger");
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Setup after OK", [&] { loop.dispatch([&] { form().BitBtn2Click(); });
                               loop.dispatch([&] { form().Setup1Click(); }); }},
      {"Help shown and hidden", [&] { loop.dispatch([&] { form().Help1Click(); });
                                      loop.dispatch([&] { form().Help1Click(); }); }},
      {"Setup over the help panel", [&] { loop.dispatch([&] { form().Help1Click(); });
                                          loop.dispatch([&] { form().Setup1Click(); }); }}};
  for (const auto& [how, way] : ways) {
    click(widget("Number"));  // somewhere else first
    way();
    EXPECT_TRUE(waitFor([&] { return rings.hasFocus(); })) << how;
    EXPECT_EQ(form().ActiveControl(), &form().RingsToTrigger) << how;
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &widget("Minutes")) << how;
  }
}

TEST_F(FocusTakeOver, SetupLeavesTheFocusInTheFieldTheUserIsIn) {
  typeIntoNumber("4");
  loop.dispatch([&] { form().Setup1Click(); });
  QCoreApplication::processEvents();
  EXPECT_EQ(form().ActiveControl(), &form().Number);
  EXPECT_TRUE(leaves.empty());
}

TEST_F(FocusTakeOver, HidingTheHelpPanelInWatchModeFocusesNoHiddenField) {
  loop.dispatch([&] { form().BitBtn2Click(); });
  loop.dispatch([&] { form().Help1Click(); });
  loop.dispatch([&] { form().Help1Click(); });
  QCoreApplication::processEvents();
  EXPECT_EQ(form().ActiveControl(), nullptr);
  EXPECT_FALSE(widget("RingsToTrigger").hasFocus());
}

}  // namespace
}  // namespace zonbel::test
