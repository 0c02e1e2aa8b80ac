/*
 * Turns a two-level tree of menu items into Qt menus: each top item becomes a menu, and each item
 * below it an action whose trigger clicks the item through the loop's dispatch.
 */
#include "ui/MenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace zonbel::ui {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

void addItem(QMenu& menu, MenuItem& item, EventLoop& loop) {
  QAction* action = menu.addAction(text(item.Caption()));
  action->setObjectName(text(item.Name()));
  if (!item.ShortCut().empty())
    action->setShortcut(QKeySequence(text(item.ShortCut()), QKeySequence::PortableText));
  // Item and loop are held by reference, so both must outlive the action.
  QObject::connect(action, &QAction::triggered, action,
                   [&item, &loop] { loop.dispatch([&item] { item.Click(); }); });
}

}  // namespace

void BuildMenuBar(QMenuBar& bar, const std::vector<MenuItem*>& menus, EventLoop& loop) {
  for (MenuItem* top : menus) {
    QMenu* menu = bar.addMenu(text(top->Caption()));
    menu->setObjectName(text(top->Name()));
    for (MenuItem* item : top->Items) addItem(*menu, *item, loop);
  }
}

}  // namespace zonbel::ui
