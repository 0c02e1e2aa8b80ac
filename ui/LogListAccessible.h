#pragma once
// What a screen reader sees of the log window's list: a list whose items are the log's lines,
// each named by its text, with the current line as the focus. A line's item is made only when
// something asks for it, and kept until the list goes, so a log of any length costs nothing
// until it is read.
#include <QAccessibleWidget>
#include <unordered_map>

#include "ui/LogListView.h"

namespace zonbel::ui {

class LogListAccessible : public QAccessibleWidget {
 public:
  explicit LogListAccessible(LogListView& view);
  LogListAccessible(const LogListAccessible&) = delete;
  LogListAccessible& operator=(const LogListAccessible&) = delete;
  ~LogListAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // For QAccessible::installFactory: the interface of a LogListView, none for anything else.
  static QAccessibleInterface* Factory(const QString& className, QObject* object);

 private:
  LogListView& view() const;

  mutable std::unordered_map<int, QAccessible::Id> lines_;  // by row, the items made so far
};

}  // namespace zonbel::ui
