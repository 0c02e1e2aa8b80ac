// Mask fields and focus: what the settings logic relies on.
#include <gtest/gtest.h>

#include "components/Controls.h"
#include "components/Form.h"

namespace zonbel {
namespace {

// Characters that don't fit are skipped without using up a place, so "-1" gives "1" in a one-place
// field. A blank does hold its place ("_5" stays "_5"), places left over show as "_", and surplus
// digits are cut: "123" becomes "12".
TEST(MaskEdit, FitsATextToItsPlacesFromTheLeft) {
  Form form("f");
  MaskEdit one(form, "one", 1), two(form, "two", 2);
  struct Case {
    MaskEdit* field;
    const char* set;
    const char* shown;
  } cases[] = {
      {&one, "12", "1"}, {&one, "", "_"},    {&one, "-1", "1"}, {&one, "_", "_"},
      {&two, "5", "5_"}, {&two, "15", "15"}, {&two, "_5", "_5"}, {&two, "7x", "7_"},
      {&two, "123", "12"},
  };
  for (const auto& c : cases) {
    c.field->setText(c.set);
    EXPECT_EQ(c.field->Text(), c.shown) << c.set;
  }
}

struct FocusFixture : ::testing::Test {
  // The form comes first because both fields are built on it and must be destroyed before it.
  Form form{"f"};
  Edit a{form, "a"}, b{form, "b"};
  int exitsOfA = 0;
  void SetUp() override { a.OnExit = [this] { ++exitsOfA; }; }
};

TEST_F(FocusFixture, LeavingAFieldRunsItsExitOnce) {
  form.setActive(true);
  a.SetFocus();
  // Focusing the field that already has the focus is no exit; only the move to b counts.
  a.SetFocus();
  b.SetFocus();
  EXPECT_EQ(exitsOfA, 1);
  EXPECT_TRUE(b.Focused());
}

TEST_F(FocusFixture, HidingTheFocusedFieldOfTheActiveWindowTakesTheFocusAway) {
  form.setActive(true);
  a.SetFocus();
  a.Hide();
  EXPECT_EQ(exitsOfA, 1);
  EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST_F(FocusFixture, AnInactiveWindowKeepsTheFocusUntilItIsActivated) {
  form.setActive(true);
  a.SetFocus();
  form.setActive(false);
  // Hiding the field in an inactive window puts its exit off: the count stays 0 and a keeps the
  // focus until setActive(true) runs the exit.
  a.Hide();
  EXPECT_EQ(exitsOfA, 0);
  EXPECT_TRUE(a.Focused());
  form.setActive(true);
  EXPECT_EQ(exitsOfA, 1);
}

}  // namespace
}  // namespace zonbel
