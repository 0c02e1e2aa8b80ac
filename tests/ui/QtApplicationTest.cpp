// The application object on Qt: message boxes, modal showing of a form's window, the end of
// the program, and the program file's path.
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "components/Errors.h"
#include "components/QtEventLoop.h"
#include "tests/ui/UiFixture.h"
#include "ui/ClassicDialog.h"
#include "ui/QtApplication.h"

namespace zonbel::test {
namespace {

// The loop is declared before the application that takes a reference to it, so it is built first
// and destroyed last.
class QtApplicationTest : public ::testing::Test {
 protected:
  QtEventLoop loop;
  ui::QtApplication application{loop};
};

struct Box {
  MessageIcon icon;
  QMessageBox::Icon shown;
};

// The callback is set up before the box opens, because MessageBox does not return until the box is
// closed. Its click on OK is what lets the test go on, and what it saw is copied to locals for the
// checks after that.
TEST_F(QtApplicationTest, AMessageBoxHasItsCaptionTextIconAndOneOkButton) {
  for (Box box : {Box{MessageIcon::None, QMessageBox::NoIcon}, Box{MessageIcon::Stop, QMessageBox::Critical}}) {
    QString caption, text;
    QMessageBox::Icon icon{};
    int buttons = 0;
    whenModal([&](QWidget& open) {
      auto& shown = dynamic_cast<QMessageBox&>(open);
      caption = shown.windowTitle();
      text = shown.text();
      icon = shown.icon();
      buttons = static_cast<int>(shown.buttons().size());
      QTest::mouseClick(shown.button(QMessageBox::Ok), Qt::LeftButton);
    });
    application.MessageBox("Bummer, You Must Have Picked A Wrong Port...", "Bummer!", box.icon);
    EXPECT_EQ(caption, "Bummer!");
    EXPECT_EQ(text, "Bummer, You Must Have Picked A Wrong Port...");
    EXPECT_EQ(icon, box.shown);
    EXPECT_EQ(buttons, 1);
  }
}

TEST_F(QtApplicationTest, ShowModalRunsTheRegisteredWindowUntilTheFormCloses) {
  Form form("A form");
  ui::ClassicDialog dialog(nullptr, ui::RememberedPlace::Keep::Position);
  // ShowModal finds the window through this registration; once it is removed, the same call throws
  // ProgramError, as the last check expects.
  application.registerModal(form, dialog);
  bool shown = false;
  whenModal([&](QWidget& open) {
    shown = &open == &dialog;
    // The close goes through the loop, so the form closes from an event handled while ShowModal is
    // still running.
    loop.post([&] { form.Close(); });
  });
  application.ShowModal(form);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(dialog.isVisible());
  application.unregisterModal(form);
  EXPECT_THROW(application.ShowModal(form), ProgramError);
}

TEST_F(QtApplicationTest, TerminateEndsTheLoop) {
  // A zero timer fires only once a loop runs, so Terminate comes from inside exec() and not before
  // it.
  QTimer::singleShot(0, [&] { loop.dispatch([&] { application.Terminate(); }); });
  EXPECT_EQ(loop.exec(), 0);
  EXPECT_TRUE(loop.quitRequested());
}

TEST_F(QtApplicationTest, TheProgramFileIsTheRunningExecutable) {
  EXPECT_EQ(application.ExeName(), QCoreApplication::applicationFilePath().toStdString());
  EXPECT_EQ(application.Title(), "ui_test");
}

}  // namespace
}  // namespace zonbel::test
