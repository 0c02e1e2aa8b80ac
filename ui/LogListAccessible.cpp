/*
 * Presents a LogListView to assistive tools as a list with one child for each row of its model. A
 * child is created on request, registered with Qt and remembered by its id in lines_. It holds a
 * guarded pointer to the view and a row number, and works out its text, place and state from the
 * view at each call. childAt and focusChild find a row and go through child(), so a row keeps one
 * item however it is reached.
 */
#include "ui/LogListAccessible.h"

#include <QPointer>

namespace zonbel::ui {

namespace {

// One line of the list. It holds only its row and reads the line from the list when asked,
// so it stays true when the log window is opened again on a longer log.
class LogLineAccessible : public QAccessibleInterface {
 public:
  LogLineAccessible(LogListView& view, int row) : view_(&view), row_(row) {}

  int row() const { return row_; }
  const LogListView* view() const { return view_; }

  // The item turns invalid when the view is destroyed, which nulls the QPointer, or when the model
  // no longer has its row. The pointer must be tested first, since index() dereferences it.
  bool isValid() const override { return view_ && index().isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !isValid()) return {};
    return index().data(Qt::DisplayRole).toString();
  }

  QRect rect() const override {
    if (!isValid()) return {};
    // visualRect answers in viewport coordinates while accessibility wants screen ones; only the
    // corner needs mapping, as the size stays the same.
    const QRect place = view_->visualRect(index());
    return QRect(view_->viewport()->mapToGlobal(place.topLeft()), place.size());
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.selectable = state.focusable = true;
    state.selected = view_->selectionModel()->isSelected(index());
    state.focused = view_->hasFocus() && view_->currentIndex() == index();
    // A row scrolled out of sight still has a rectangle, above or below the viewport, so comparing
    // the two is enough.
    state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index()));
    return state;
  }

 private:
  QModelIndex index() const {
    QAbstractItemModel* lines = view_->model();
    return lines ? lines->index(row_, 0, view_->rootIndex()) : QModelIndex();
  }

  QPointer<LogListView> view_;
  int row_;
};

}  // namespace

LogListAccessible::LogListAccessible(LogListView& view)
    : QAccessibleWidget(&view, QAccessible::List) {}

LogListAccessible::~LogListAccessible() {
  // Registered interfaces are held by Qt, so they are deleted through their ids; an id stays
  // usable as a key even if Qt has already dropped its item.
  for (const auto& [row, id] : lines_) QAccessible::deleteAccessibleInterface(id);
}

LogListView& LogListAccessible::view() const { return static_cast<LogListView&>(*widget()); }

int LogListAccessible::childCount() const {
  const QAbstractItemModel* lines = view().model();
  return lines ? lines->rowCount(view().rootIndex()) : 0;
}

QAccessibleInterface* LogListAccessible::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  auto made = lines_.find(index);
  if (made != lines_.end()) {
    // The map keeps ids rather than pointers because a lookup of a dropped id gives null, where a
    // pointer would dangle.
    if (QAccessibleInterface* line = QAccessible::accessibleInterface(made->second)) return line;
    lines_.erase(made);  // Qt let it go: make it again
  }
  auto* line = new LogLineAccessible(view(), index);
  lines_.emplace(index, QAccessible::registerAccessibleInterface(line));
  return line;
}

int LogListAccessible::indexOfChild(const QAccessibleInterface* child) const {
  const auto* line = dynamic_cast<const LogLineAccessible*>(child);
  // The cast yields null for a null child or another kind of interface. An item of another view,
  // or one whose row has gone, is no child of this list either.
  if (!line || line->view() != &view() || !line->isValid()) return -1;
  return line->row();
}

QAccessibleInterface* LogListAccessible::childAt(int x, int y) const {
  // The point arrives in screen coordinates. The viewport test is needed because the view's
  // indexAt looks at the height only and would find a row for a point beside the list, such as one
  // on the scroll bar.
  const QPoint point = view().viewport()->mapFromGlobal(QPoint(x, y));
  if (!view().viewport()->rect().contains(point)) return nullptr;
  const QModelIndex under = view().indexAt(point);
  return under.isValid() ? child(under.row()) : nullptr;
}

QAccessibleInterface* LogListAccessible::focusChild() const {
  const QModelIndex current = view().currentIndex();
  if (!view().hasFocus() || !current.isValid()) return nullptr;
  return child(current.row());
}

QAccessibleInterface* LogListAccessible::Factory(const QString&, QObject* object) {
  auto* view = dynamic_cast<LogListView*>(object);
  return view ? new LogListAccessible(*view) : nullptr;
}

}  // namespace zonbel::ui
