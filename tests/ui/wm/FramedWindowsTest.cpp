// Under a window manager, which frames every window: the main window's client area as laid
// out below its menu bar, the log window as large as laid out with its frame, and each
// window centred with its frame the first time, and reopened where it was left.
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>

#include "tests/ui/UiFixture.h"
#include "tests/ui/wm/OuterGeometry.h"
#include "tests/ui/wm/WindowManager.h"

namespace zonbel::test {
namespace {

class FramedWindows : public UiFixture {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOW_MANAGER();
    start();
    ASSERT_TRUE(waitFor([&] { return framed(main()); }));
  }
  static bool framed(const QWidget& window) {
    return OuterGeometry(window).height() > window.geometry().height();
  }
  // Opens a modal window by `command` and runs `inside` once it shows with its frame.
  void whenFramed(const std::function<void()>& command, std::function<void(QWidget&)> inside) {
    whenModal([this, inside = std::move(inside)](QWidget& open) {
      EXPECT_TRUE(waitFor([&] { return framed(open) && open.windowHandle()->isExposed(); }));
      inside(open);
    });
    loop.dispatch(command);
  }
  QPoint offCentre(const QWidget& window) {
    return OuterGeometry(window).center() - main().screen()->availableGeometry().center();
  }
};

TEST_F(FramedWindows, TheMainWindowIsCentredWithItsFrameAndShowsItsWholeClientArea) {
  EXPECT_TRUE(waitFor([&] { return offCentre(main()).manhattanLength() <= 2; }))
      << offCentre(main()).y();
  EXPECT_EQ(main().clientArea().size(), QSize(431, 279));
  EXPECT_EQ(main().clientArea().geometry().top(), main().menuBar()->geometry().bottom() + 1);
  EXPECT_EQ(main().clientArea().geometry().bottom(), main().rect().bottom());
}

TEST_F(FramedWindows, TheLogWindowIsAsLargeAsLaidOutWithItsFrameAndCentred) {
  QSize outer, inside;
  QPoint offset;
  whenFramed([&] { form().CallLogging1Click(); }, [&](QWidget& open) {
    EXPECT_TRUE(waitFor([&] { return offCentre(open).manhattanLength() <= 2; }));
    outer = OuterGeometry(open).size();
    inside = open.size();
    offset = offCentre(open);
    open.close();
  });
  EXPECT_EQ(outer, QSize(435, 300));
  EXPECT_LT(inside.height(), 300);
  EXPECT_LE(offset.manhattanLength(), 2);
  auto* ok = windows->logWindow().findChild<QPushButton*>("BitBtn2");
  EXPECT_LE(ok->geometry().bottom(), inside.height() - 1);  // OK inside, nothing cut
}

TEST_F(FramedWindows, TheAboutWindowIsCentredWithItsFrameAndReopensWhereItWasLeft) {
  QPoint offset, reopened;
  whenFramed([&] { form().About2Click(); }, [&](QWidget& open) {
    EXPECT_TRUE(waitFor([&] { return offCentre(open).manhattanLength() <= 2; }));
    offset = offCentre(open);
    EXPECT_EQ(open.size(), QSize(298, 213));
    // As a user drags it by its frame.
    const QPoint inFrame = open.geometry().topLeft() - OuterGeometry(open).topLeft();
    open.setGeometry(QRect(QPoint(60, 70) + inFrame, open.size()));
    EXPECT_TRUE(waitFor([&] { return OuterGeometry(open).topLeft() == QPoint(60, 70); }));
    open.close();
  });
  EXPECT_LE(offset.manhattanLength(), 2);
  whenFramed([&] { form().About2Click(); }, [&](QWidget& open) {
    EXPECT_TRUE(waitFor([&] { return OuterGeometry(open).topLeft() == QPoint(60, 70); }));
    reopened = OuterGeometry(open).topLeft();
    open.close();
  });
  EXPECT_EQ(reopened, QPoint(60, 70));
}

}  // namespace
}  // namespace zonbel::test
