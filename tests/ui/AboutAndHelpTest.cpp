// The About window's look and its place, and the help panel over the whole main window.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include "app/HelpText.h"
#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

class AboutAndHelp : public UiFixture {
 protected:
  void SetUp() override { start(); }
  ui::AboutWindow& about() { return windows->aboutWindow(); }
  // The callback is handed over before the command that opens the window, and it has to close that
  // window. The tests use what it stored as soon as this returns.
  void openAbout(std::function<void(QWidget&)> inside) {
    whenModal(std::move(inside));
    loop.dispatch([&] { form().About2Click(); });
  }
  QPlainTextEdit& help() { return widget<QPlainTextEdit>("Memo1"); }
};

TEST_F(AboutAndHelp, TheAboutWindowLooksAsLaidOut) {
  openAbout([](QWidget& open) { open.close(); });
  EXPECT_EQ(about().size(), QSize(298, 213));
  EXPECT_EQ(about().minimumSize(), about().maximumSize());
  EXPECT_EQ(about().palette().color(QPalette::Window), QColor(0, 0, 128));
  // Each place is measured from the widget's direct parent, which need not be the window itself.
  const std::pair<const char*, QRect> places[] = {{"Panel1", {8, 8, 281, 161}},
                                                  {"ProgramIcon", {8, 8, 32, 32}},
                                                  {"Comments", {8, 104, 265, 49}},
                                                  {"OKButton", {152, 180, 138, 25}}};
  for (auto [name, place] : places)
    EXPECT_EQ(about().findChild<QWidget*>(name)->geometry(), place) << name;
  auto* version = about().findChild<QLabel*>("Version");
  EXPECT_EQ(version->text(), "Version 2.0");
  EXPECT_EQ(version->geometry().topLeft(), QPoint(88, 40));
  // The width is compared with the label's own size hint, as it depends on the font; only the top
  // left corner is a fixed place.
  EXPECT_EQ(version->width(), version->sizeHint().width());
  EXPECT_EQ(version->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  EXPECT_EQ(about().findChild<QLabel*>("ProductName")->text(), "Zonbel ");
}

TEST_F(AboutAndHelp, TheAboutWindowClosesWithOkOrEnterAndReopensWhereItWasLeft) {
  QPoint centred;
  openAbout([&](QWidget& open) {
    centred = open.frameGeometry().center();
    open.move(60, 70);
    // Escape has to leave the window open, so that it is the Return after it that closes it.
    press(Qt::Key_Escape);
    EXPECT_TRUE(open.isVisible());
    press(Qt::Key_Return);
  });
  EXPECT_FALSE(about().isVisible());
  // The centre was read before the move. Two pixels, across and down added together, leave room
  // for rounding in the two centres.
  EXPECT_LE((centred - main().screen()->availableGeometry().center()).manhattanLength(), 2);
  QPoint reopened;
  openAbout([&](QWidget& open) {
    reopened = open.pos();
    click(*open.findChild<QPushButton*>("OKButton"));
  });
  EXPECT_EQ(reopened, QPoint(60, 70));
  EXPECT_FALSE(about().isVisible());
}

TEST_F(AboutAndHelp, TheHelpPanelCoversTheClientAreaWithTheHelpTextAndTheFocus) {
  loop.dispatch([&] { form().Help1Click(); });
  EXPECT_TRUE(help().isVisible());
  EXPECT_TRUE(help().hasFocus());
  EXPECT_EQ(help().geometry(), main().clientArea().rect());
  // Splitting gives one part more than there are newlines, so a newline after the last line would
  // make the counts differ.
  EXPECT_EQ(help().toPlainText().split('\n').size(), static_cast<int>(HelpText().size()));
  EXPECT_EQ(help().toPlainText().split('\n').front(), "Don't Miss Another Message!");
  EXPECT_EQ(help().lineWrapMode(), QPlainTextEdit::NoWrap);
  loop.dispatch([&] { form().Help1Click(); });
  EXPECT_FALSE(help().isVisible());
}

// Each line, the last one included, can be brought whole into the part of the panel that shows.
TEST_F(AboutAndHelp, EveryLineOfTheHelpTextCanBeScrolledIntoView) {
  loop.dispatch([&] { form().Help1Click(); });
  QScrollBar& down = *help().verticalScrollBar();
  // Without a scroll bar the whole text would fit and the loop below would prove nothing about
  // scrolling.
  ASSERT_TRUE(down.isVisible());
  // What the client area shows of the panel's text.
  QWidget& client = main().clientArea();
  // Both rectangles are in viewport coordinates, as cursorRect() is. The intersection leaves out
  // any part of the viewport beyond the client area's edge, where a line would otherwise count as
  // shown.
  const QRect shown = help().viewport()->rect() &
                      QRect(help().viewport()->mapFrom(&client, QPoint(0, 0)), client.size());
  for (int line = 0; line < help().document()->blockCount(); ++line) {
    // Lines do not wrap, so the end of a long one may need scrolling sideways as well; both ends
    // are tried.
    for (bool atEnd : {false, true}) {
      QTextCursor cursor(help().document()->findBlockByNumber(line));
      if (atEnd) cursor.movePosition(QTextCursor::EndOfBlock);
      help().setTextCursor(cursor);
      help().ensureCursorVisible();
      EXPECT_TRUE(shown.contains(help().cursorRect())) << "line " << line << (atEnd ? " end" : "");
    }
  }
}

TEST_F(AboutAndHelp, WhatIsTypedIntoTheHelpPanelStays) {
  loop.dispatch([&] { form().Help1Click(); });
  help().moveCursor(QTextCursor::Start);
  QTest::keyClicks(&help(), "Noted: ");
  // The first call hides the panel and the second shows it again, so the typed text has to outlast
  // both.
  loop.dispatch([&] { form().Help1Click(); });
  loop.dispatch([&] { form().Help1Click(); });
  EXPECT_TRUE(help().toPlainText().startsWith("Noted: Don't Miss Another Message!"));
  // The component's own lines are checked besides the widget's text, so an edit that stayed in the
  // widget alone would fail here.
  EXPECT_EQ(form().Memo1.Lines().front(), "Noted: Don't Miss Another Message!");
}

}  // namespace
}  // namespace zonbel::test
