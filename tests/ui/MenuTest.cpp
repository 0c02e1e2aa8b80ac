// The menu bar: its captions and access keys, Alt+X, and the close box.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

// Checks the menu bar that Qt shows against the form's menus and works it by keyboard. The access
// key test first calls recordChoices, which replaces the items' commands so that choosing one
// leaves its name in the chosen list. The tests for ending the program keep the real commands and
// read the application's count of terminations.
class Menus : public UiFixture {
 protected:
  void SetUp() override { start(); }
  // Every item only records that it was chosen, so nothing opens or ends.
  void recordChoices() {
    for (MenuItem* menu : form().MainMenu1)
      for (MenuItem* item : menu->Items) item->OnClick = [this, item] { chosen.push_back(item->Name()); };
  }
  std::vector<std::string> chosen;
};

TEST_F(Menus, TheMenuBarShowsTheFormsMenus) {
  std::vector<std::string> captions;
  for (QAction* top : main().menuBar()->actions()) {
    captions.push_back(top->text().toStdString());
    // Items are indented by two spaces under their menu, so that one flat list checks texts, order
    // and nesting together.
    for (QAction* item : top->menu()->actions()) captions.push_back("  " + item->text().toStdString());
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"&File", "  &Setup", "  &Call Logging", "  E&xit",
                                                "&Help", "  &Help", "  &About"}));
  EXPECT_EQ(main().findChild<QAction*>("Exit1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
}

// The first key is pressed with Alt to open the menu, the second alone once it is open; chosen is
// the name of the item that should result.
struct AccessKeys {
  Qt::Key menu;
  Qt::Key item;
  const char* chosen;
};

TEST_F(Menus, AnAccessKeyOpensAMenuAndAnotherChoosesItsItem) {
  recordChoices();
  const AccessKeys keys[] = {{Qt::Key_F, Qt::Key_S, "Setup1"},
                             {Qt::Key_F, Qt::Key_C, "CallLogging1"},
                             {Qt::Key_F, Qt::Key_X, "Exit1"},
                             {Qt::Key_H, Qt::Key_H, "Help1"},
                             {Qt::Key_H, Qt::Key_A, "About2"}};
  for (const AccessKeys& key : keys) {
    chosen.clear();
    press(key.menu, Qt::AltModifier);
    // The second key is meant for the open popup, so it has to wait until there is one.
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; })) << key.chosen;
    press(key.item);
    ASSERT_TRUE(waitFor([this] { return !chosen.empty(); })) << key.chosen;
    EXPECT_EQ(chosen, std::vector<std::string>{key.chosen});
    // The popup has to be gone before the next round, or that round's wait would be met by the old
    // menu.
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  }
}

TEST_F(Menus, AltXEndsTheProgramAsFileExitDoes) {
  // No menu is open here, so this goes through the shortcut and not through the x underlined in
  // the File menu.
  press(Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(app.terminations, 1);
}

TEST_F(Menus, ClosingTheMainWindowEndsTheProgram) {
  main().close();
  EXPECT_EQ(app.terminations, 1);
}

}  // namespace
}  // namespace zonbel::test
