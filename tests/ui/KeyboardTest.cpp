// Enter and the mask fields' keys: Enter presses OK wherever the focus is but on a button
// (which takes Enter for itself) or in the help panel (which needs it); a mask field takes
// digits only and beeps at anything else.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

// Sends key presses to the running main window and checks the form's state, the buttons clicked,
// the texts and the beeps that result. A test first focuses a control through focusOn, then
// presses, since a key press acts on whatever has the focus. Tests that ask which button was
// pressed call recordClicks beforehand, which swaps the buttons' commands for notes in the clicked
// list. The mask field tests compare the Qt line edit with the form's control, which have to agree
// after each key. Changes made through the form mostly go through loop.dispatch.
class Keyboard : public UiFixture {
 protected:
  void SetUp() override { start(); }
  void focusOn(const Control& control) {
    QWidget& target = widgetOf(control);
    target.setFocus(Qt::TabFocusReason);
    // A hidden or disabled widget does not take the focus, and the next key would then land on
    // another control, so the focus is checked here.
    ASSERT_TRUE(target.hasFocus());
  }
  void recordClicks() {
    // The handlers are replaced, not added to: after this a click on one of the three buttons
    // leaves its name and does nothing else.
    for (Button* button : {&form().BitBtn1, &form().BitBtn2, &form().BitBtn3})
      button->OnClick = [this, button] { clicked.push_back(button->Name()); };
  }
  QLineEdit& field(const Edit& edit) { return widget<QLineEdit>(edit.Name()); }
  // Looks the name up along the tab order and gives null for a name that is not in it.
  Control* findControl(const std::string& name) {
    for (Control* control : form().TabOrder())
      if (control->Name() == name) return control;
    return nullptr;
  }
  std::vector<std::string> clicked;
};

TEST_F(Keyboard, EnterInAnyFieldRunsTheOkCommand) {
  for (Edit* field : settingsFields()) {
    // The Enter of the round before left the form watching, so the settings have to be brought
    // back before the next field can be focused.
    loop.dispatch([&] { form().Setup1Click(); });
    ASSERT_TRUE(widgetOf(*field).isVisible());
    focusOn(*field);
    press(Qt::Key_Return);
    EXPECT_TRUE(form().Watching) << field->Name();
    EXPECT_EQ(form().Panel1.Caption(), " Waiting For A Call") << field->Name();
  }
}

TEST_F(Keyboard, EnterInAMaskFieldWithABlankStillPressesOk) {
  recordClicks();
  focusOn(form().Seconds);
  // End puts the cursor behind the last digit, so Backspace blanks the 5 of the starting "15" and
  // leaves "1_".
  QTest::keyClick(&field(form().Seconds), Qt::Key_End);
  QTest::keyClick(&field(form().Seconds), Qt::Key_Backspace);
  ASSERT_EQ(field(form().Seconds).displayText(), "1_");
  // Qt tells the keypad's Enter (Key_Enter) from the main one (Key_Return); this covers the
  // keypad's.
  press(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(clicked, std::vector<std::string>{"BitBtn2"});
}

TEST_F(Keyboard, EnterOnAFocusedButtonPressesThatButton) {
  recordClicks();
  // The abort button is hidden at start-up and could not take the focus while hidden.
  form().BitBtn3.Show();
  for (Button* button : {&form().BitBtn1, &form().BitBtn2, &form().BitBtn3}) {
    // Cleared for each button, so that the comparison also catches OK being pressed along with the
    // focused one.
    clicked.clear();
    focusOn(*button);
    press(Qt::Key_Return);
    EXPECT_EQ(clicked, std::vector<std::string>{button->Name()});
  }
}

TEST_F(Keyboard, EnterDoesNothingWhenOkIsHidden) {
  recordClicks();
  loop.dispatch([&] {
    for (Control* control : form().SettingsControls()) control->Hide();
  });
  press(Qt::Key_Return);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(Keyboard, EnterInTheHelpPanelStartsANewLine) {
  recordClicks();
  loop.dispatch([&] { form().Help1Click(); });
  ASSERT_TRUE(widget("Memo1").hasFocus());
  const std::size_t lines = form().Memo1.Lines().size();
  // With the cursor at the very start, the line break pushes the old first line down: the count
  // grows by one and the new first line is empty.
  widget<QPlainTextEdit>("Memo1").moveCursor(QTextCursor::Start);
  press(Qt::Key_Return);
  EXPECT_TRUE(clicked.empty());
  EXPECT_EQ(form().Memo1.Lines().size(), lines + 1);
  EXPECT_EQ(form().Memo1.Lines().front(), "");
}

// One key press in a mask field: the text set beforehand, the key, the text expected afterwards
// and the number of beeps the key should cause.
struct TypedKey {
  const char* field;
  const char* before;
  Qt::Key key;
  const char* after;
  int beeps;
};

TEST_F(Keyboard, AMaskFieldTakesDigitsAndBeepsAtOtherKeys) {
  const TypedKey cases[] = {{"RingsToTrigger", "2", Qt::Key_7, "7", 0},
                            {"RingsToTrigger", "2", Qt::Key_A, "2", 1},
                            {"Minutes", "5", Qt::Key_Minus, "5", 1},
                            {"WhichCom", "2", Qt::Key_Period, "2", 1},
                            {"Seconds", "15", Qt::Key_3, "35", 0},
                            {"Seconds", "15", Qt::Key_X, "15", 1},
                            // The blank character and a space are no digits either.
                            {"RingsToTrigger", "2", Qt::Key_Underscore, "2", 1},
                            {"WhichCom", "2", Qt::Key_Space, "2", 1},
                            {"Seconds", "15", Qt::Key_Underscore, "15", 1}};
  for (const TypedKey& typed : cases) {
    auto& edit = *dynamic_cast<MaskEdit*>(findControl(typed.field));
    loop.dispatch([&] { edit.setText(typed.before); });
    focusOn(edit);
    // Puts the cursor before the first character with nothing selected, so a digit overwrites that
    // character: 3 typed into "15" gives "35".
    field(edit).home(false);
    // The beep counter runs on through the cases, so the difference is what belongs to this key.
    int beepsBefore = app.beeps;
    press(typed.key);
    EXPECT_EQ(field(edit).displayText(), typed.after) << typed.field << " " << typed.key;
    EXPECT_EQ(edit.Text(), typed.after) << typed.field << " " << typed.key;
    EXPECT_EQ(app.beeps - beepsBefore, typed.beeps) << typed.field << " " << typed.key;
  }
}

TEST_F(Keyboard, WhatAMaskFieldDisplaysIsItsControlsText) {
  focusOn(form().Seconds);
  QLineEdit& seconds = field(form().Seconds);
  seconds.home(false);
  // Deleting blanks the place and does not move the 5 forward. The 7 then fills the blank and
  // steps the cursor past it, which is why Backspace takes away the 7 again.
  press(Qt::Key_Delete);
  EXPECT_EQ(form().Seconds.Text(), "_5");
  press(Qt::Key_7);
  EXPECT_EQ(form().Seconds.Text(), "75");
  press(Qt::Key_Backspace);
  EXPECT_EQ(form().Seconds.Text(), "_5");
}

}  // namespace
}  // namespace zonbel::test
