// The log and About windows are made when first shown, not at start-up, and are then watched
// like the main window: a key pressed in either is the user's touch, which the auto-confirm
// counts its period from.
#include <QTest>

#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

class LazyWindows : public UiFixture {
 protected:
  void SetUp() override { start(); }
};

TEST_F(LazyWindows, TheLogAndAboutWindowsAreMadeWhenFirstShownAndTheirKeysAreTouches) {
  struct Modal {
    const char* name;
    void (TForm1::*open)();
    bool (ui::Windows::*made)() const;
  };
  const Modal modals[] = {{"log", &TForm1::CallLogging1Click, &ui::Windows::madeLogWindow},
                          {"About", &TForm1::About2Click, &ui::Windows::madeAboutWindow}};
  for (const Modal& modal : modals) EXPECT_FALSE((windows.get()->*modal.made)()) << modal.name;
  for (const Modal& modal : modals) {
    form().AutoOKTicks = 7;
    bool touched = false;
    whenModal([&](QWidget& open) {
      QTest::keyClick(&open, Qt::Key_A);
      touched = waitFor([&] { return form().AutoOKTicks == 0; });
      open.close();
    });
    loop.dispatch([&] { (form().*modal.open)(); });
    EXPECT_TRUE((windows.get()->*modal.made)()) << modal.name;
    EXPECT_TRUE(touched) << modal.name;
  }
}

}  // namespace
}  // namespace zonbel::test
