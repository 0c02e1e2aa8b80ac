// The log window: a whole copy of a long log, opened at its top with nothing selected; Enter
// and the close box close it, Escape does not; it reopens where and as large as it was; and
// the program's timers go on while it is open; a screen reader reads its lines.
#include <QAccessible>
#include <QPushButton>
#include <QScrollBar>

#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

// Opens the log window through the form's menu command and inspects it from a callback that runs
// while it is up. openLog registers the callback, then dispatches the command, which comes back
// after the window has closed, so a callback has to end by closing it. Results needed later are
// carried out in local variables. The same window serves one opening after another, which is how
// the tests see what is kept (place and size) and what is refreshed (the lines). The derived
// fixture reads the list again through Qt's accessibility interface.
class LogWindow : public UiFixture {
 protected:
  void SetUp() override { start(); }
  ui::LogWindow& window() { return windows->logWindow(); }
  ui::LogListView& list() { return window().list(); }
  // Opens the log window with `inside` to run while it is up; returns when it has closed.
  void openLog(std::function<void(QWidget&)> inside) {
    // The callback has to be set up first, because the dispatch below does not return while the
    // window is open.
    whenModal(std::move(inside));
    loop.dispatch([&] { form().CallLogging1Click(); });
  }
  std::string row(int index) {
    return list().model()->index(index, 0).data().toString().toStdString();
  }
};

TEST_F(LogWindow, ItLooksAsLaidOut) {
  // Opened once before measuring, since the frame's size is known after the window has been shown.
  openLog([](QWidget& open) { open.close(); });
  EXPECT_EQ(window().windowTitle(), "Zonbel Log");
  EXPECT_EQ(window().frameGeometry().size(), QSize(435, 300));  // frame included
  EXPECT_EQ(list().geometry(), QRect(40, 24, 353, 201));
  EXPECT_EQ(window().findChild<QPushButton*>("BitBtn2")->geometry(), QRect(120, 232, 201, 33));
  const QColor classicHighlight(0, 0, 128);
  EXPECT_EQ(window().palette().color(QPalette::Window), classicHighlight);
  EXPECT_EQ(window().findChild<QPushButton*>("BitBtn2")->iconSize(), QSize(18, 18));
}

TEST_F(LogWindow, AMillionLinesAreAllThereInOrderFromTheTop) {
  // Start-up has already logged one line, so counting from 2 to 999999 and adding the last line
  // makes exactly 1000000.
  for (int i = 2; i < 1000000; ++i)
    form().AddLogEntry(EventKind::Dialed, "Line " + std::to_string(i));
  form().AddLogEntry(EventKind::Dialed,
                     "The last line, longer than the list is wide: " + std::string(200, '#'));
  const StringList& log = form().CallLog->Lines();
  int rows = 0;
  bool everyLineWhole = true;
  openLog([&](QWidget& open) {
    rows = list().model()->rowCount();
    // A flag stops the loop at the first wrong line, where a check per row could print up to a
    // million failures.
    for (int i = 0; i < rows && everyLineWhole; ++i)
      everyLineWhole = list().model()->index(i, 0).data().toString().toStdString() ==
                       log[static_cast<std::size_t>(i)];
    EXPECT_EQ(list().verticalScrollBar()->value(), 0);
    EXPECT_TRUE(list().verticalScrollBar()->isVisible());
    EXPECT_TRUE(list().selectionModel()->selectedIndexes().isEmpty());
    EXPECT_TRUE(list().hasFocus());
    const std::string lastLine(log[static_cast<std::size_t>(rows - 1)]);
    // The column has to be at least as wide as the longest line, or sideways scrolling could not
    // reach its end.
    EXPECT_GE(list().sizeHintForColumn(0),
              QFontMetrics(list().font()).horizontalAdvance(QString::fromStdString(lastLine)));
    open.close();
  });
  // The flag alone would also hold for an empty list, so the row count is checked with it.
  EXPECT_EQ(rows, 1000000);
  EXPECT_TRUE(everyLineWhole);
}

TEST_F(LogWindow, EachOpeningShowsTheLogAsItIsThen) {
  openLog([](QWidget& open) { open.close(); });
  form().AddLogEntry(EventKind::Dialed, "Dialed Pager");
  openLog([&](QWidget& open) {
    // Two rows: the start-up entry and the one added since the first opening.
    EXPECT_EQ(list().model()->rowCount(), 2);
    EXPECT_NE(row(0).find("Zonbel Initiated"), std::string::npos);
    EXPECT_NE(row(1).find("Dialed Pager"), std::string::npos);
    open.close();
  });
}

// The moves build on one another, with a page being the 15 rows in view: from row 0, Down gives 1,
// Page Down 1 + 15 = 16, End 999, Up 998, Page Up 998 - 15 = 983 and Home 0.
struct Move {
  Qt::Key key;
  int row;  // the current row after the key
};

// The list places rows by arithmetic: the keys move the current line and keep it in view, and
// a click picks the line under the mouse, on a log far longer than the list shows.
TEST_F(LogWindow, KeysAndClicksPickTheLineAndKeepItInView) {
  // 999 lines are added to the start-up entry, which makes 1000 rows, numbered 0 to 999.
  for (int i = 2; i <= 1000; ++i)
    form().AddLogEntry(EventKind::Dialed, "Line " + std::to_string(i));
  // clang-format off
  const Move moves[] = {{Qt::Key_Down, 1},    {Qt::Key_PageDown, 16}, {Qt::Key_End, 999},
                        {Qt::Key_Up, 998},    {Qt::Key_PageUp, 983},  {Qt::Key_Home, 0}};
  // clang-format on
  openLog([&](QWidget& open) {
    const int shown = list().viewport()->height() / 13;
    EXPECT_EQ(shown, 15);
    for (const Move& move : moves) {
      press(move.key);
      EXPECT_EQ(list().currentIndex().row(), move.row) << move.key;
      // The whole rectangle of the current row has to lie in the viewport; a row cut off at the
      // edge fails.
      EXPECT_TRUE(list().viewport()->rect().contains(list().visualRect(list().currentIndex())))
          << move.key;
      EXPECT_EQ(list().selectionModel()->selectedIndexes().size(), 1) << move.key;
    }
    // The scroll bar counts rows, so 500 puts row 500 at the top. The click at y = 13 * 3 + 6 = 45
    // falls in the middle of the fourth row shown, which is 500 + 3 = 503.
    list().verticalScrollBar()->setValue(500);
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, QPoint(5, 13 * 3 + 6));
    EXPECT_EQ(list().currentIndex().row(), 503);
    EXPECT_EQ(row(503), std::string(form().CallLog->Lines()[503]));
    // At the furthest scroll, 1000 - 15 = 985, the last row is the bottom one in view.
    EXPECT_EQ(list().verticalScrollBar()->maximum(), 1000 - shown);
    open.close();
  });
}

// A way to close the window, with a text that names it in failure messages.
struct Closing {
  const char* how;
  std::function<void(QWidget&)> close;
};

TEST_F(LogWindow, EnterOkAndTheCloseBoxCloseItEscapeDoesNot) {
  const Closing ways[] = {
      {"Enter in the list", [](QWidget&) { press(Qt::Key_Return); }},
      {"a click on OK", [](QWidget& open) { click(*open.findChild<QPushButton*>("BitBtn2")); }},
      {"the close box", [](QWidget& open) { open.close(); }}};
  for (const Closing& way : ways) {
    bool stayedOpenOnEscape = false;
    openLog([&](QWidget& open) {
      press(Qt::Key_Escape);
      // Noted before the window is closed for real, as afterwards it is hidden in either case.
      stayedOpenOnEscape = open.isVisible();
      way.close(open);
    });
    EXPECT_TRUE(stayedOpenOnEscape) << way.how;
    EXPECT_FALSE(window().isVisible()) << way.how;
  }
}

TEST_F(LogWindow, ItOpensCentredThenWhereAndAsLargeAsItWasLeft) {
  QPoint centred;
  openLog([&](QWidget& open) {
    centred = open.frameGeometry().center();
    open.move(20, 30);
    open.resize(500, 350);
    open.close();
  });
  // Halving odd sizes may shift a centre by a pixel each way, hence the tolerance of 2.
  EXPECT_LE((centred - main().screen()->availableGeometry().center()).manhattanLength(), 2);
  QRect reopened;
  openLog([&](QWidget& open) {
    // pos() counts the frame and size() does not, just as move() and resize() above, so the values
    // compare directly.
    reopened = QRect(open.pos(), open.size());
    open.close();
  });
  EXPECT_EQ(reopened, QRect(20, 30, 500, 350));
}

TEST_F(LogWindow, TheAutoConfirmGoesOnWhileItIsOpen) {
  form().AutoOKTicks = 4;
  // A tick every 50 ms brings the auto-confirm on while the test waits inside the open window.
  form().AutoOK.setInterval(50);
  openLog([&](QWidget& open) {
    EXPECT_TRUE(waitFor([&] { return form().Watching; }));
    EXPECT_FALSE(widget("BitBtn2").isVisible());  // the main window changed behind it
    open.close();
  });
  EXPECT_EQ(form().Panel1.Caption(), " Waiting For A Call");
}

// What a screen reader reads of the list, through the accessibility interface Qt gives it.
class LogWindowRead : public LogWindow {
 protected:
  QAccessibleInterface& reader() {
    // Qt owns the interface it returns, so it is not deleted here.
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&list());
    // A throw, because an ASSERT cannot leave a function that returns a value.
    if (!found) throw std::runtime_error("the list has no accessible interface");
    return *found;
  }
  // A missing item gets a text of its own, so that a comparison fails with a message instead of
  // dereferencing null.
  static std::string name(QAccessibleInterface* item) {
    return item ? item->text(QAccessible::Name).toStdString() : "(no item)";
  }
};

TEST_F(LogWindowRead, AScreenReaderSeesAListOfTheLinesAndTheCurrentOne) {
  // 998 lines here, the start-up entry and the last line make 1000 children.
  for (int i = 2; i < 1000; ++i) form().AddLogEntry(EventKind::Dialed, "Line " + std::to_string(i));
  form().AddLogEntry(EventKind::Dialed, "The last line");
  const StringList& log = form().CallLog->Lines();
  openLog([&](QWidget& open) {
    // From here on the name list means the accessible interface and hides the fixture's list().
    QAccessibleInterface& list = reader();
    EXPECT_EQ(list.role(), QAccessible::List);
    ASSERT_EQ(list.childCount(), 1000);
    EXPECT_EQ(name(list.child(0)), log[0]);
    EXPECT_EQ(name(list.child(999)), log[999]);
    EXPECT_EQ(list.child(1000), nullptr);
    EXPECT_EQ(list.child(999)->role(), QAccessible::ListItem);
    EXPECT_EQ(list.child(999)->parent(), &list);
    EXPECT_EQ(list.indexOfChild(list.child(999)), 999);
    // Rows out of view are still children with a name and a role; they differ by being marked
    // offscreen.
    EXPECT_TRUE(list.child(999)->state().offscreen);
    EXPECT_FALSE(list.child(0)->state().offscreen);

    press(Qt::Key_Down);
    QAccessibleInterface* current = list.focusChild();
    EXPECT_EQ(name(current), log[1]);
    EXPECT_EQ(list.indexOfChild(current), 1);
    EXPECT_TRUE(current->state().focused);
    EXPECT_TRUE(current->state().selected);
    EXPECT_FALSE(list.child(0)->state().selected);
    // rect() and childAt() both use screen coordinates, so the centre of the current line has to
    // lead back to the very same item.
    EXPECT_EQ(list.childAt(current->rect().center().x(), current->rect().center().y()), current);
    open.close();
  });
}

TEST_F(LogWindowRead, ItReadsTheLogAsItIsAtEachOpening) {
  openLog([](QWidget& open) { open.close(); });
  form().AddLogEntry(EventKind::Dialed, "Dialed Pager");
  openLog([&](QWidget& open) {
    QAccessibleInterface& list = reader();
    ASSERT_EQ(list.childCount(), 2);
    EXPECT_NE(name(list.child(1)).find("Dialed Pager"), std::string::npos);
    open.close();
  });
}

}  // namespace
}  // namespace zonbel::test
