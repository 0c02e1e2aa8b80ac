/*
 * Shows and navigates rows of equal height, with the vertical scroll bar's value serving as the
 * number of the top row, so that rows and pixels convert by multiplying and dividing.
 * updateGeometries sets the bars' ranges from the model's row count and row width; a moved bar
 * shifts the picture in scrollContentsBy, and paintEvent draws the rows that the uncovered area
 * touches. Changes of the current line or the selection go to the base class first and are then
 * announced to a screen reader.
 */
#include "ui/LogListView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/LogListAccessible.h"

namespace zonbel::ui {

LogListView::LogListView(int rowHeight, QWidget* parent)
    : QAbstractItemView(parent), rowHeight_(rowHeight) {
  // The static is initialised once, so the factory is installed a single time however many views
  // are made.
  [[maybe_unused]] static const bool accessible = [] {
    QAccessible::installFactory(&LogListAccessible::Factory);
    return true;
  }();
  // The vertical bar counts rows and the horizontal one pixels; topRow, horizontalOffset and
  // scrollContentsBy rely on this.
  setVerticalScrollMode(ScrollPerItem);
  setHorizontalScrollMode(ScrollPerPixel);
}

int LogListView::rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

// At least the viewport's width, so that short lines still fill the list from side to side.
int LogListView::rowWidth() const { return std::max(sizeHintForColumn(0), viewport()->width()); }

// A row cut off at the bottom is not counted: 200 pixels at 13 a row give 15. The minimum of one
// keeps paging moving in a viewport lower than a row.
int LogListView::rowsShown() const { return std::max(1, viewport()->height() / rowHeight_); }

int LogListView::topRow() const { return verticalScrollBar()->value(); }

QModelIndex LogListView::indexOfRow(int row) const {
  if (!model() || row < 0 || row >= rows()) return {};
  return model()->index(row, 0, rootIndex());
}

int LogListView::sizeHintForRow(int) const { return rowHeight_; }

// Every row is as wide as the model says its first row is.
int LogListView::sizeHintForColumn(int) const {
  QModelIndex first = indexOfRow(0);
  return first.isValid() ? first.data(Qt::SizeHintRole).toSize().width() : 0;
}

QRect LogListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0) return {};
  // With row 10 on top and rows of 13 pixels, row 12 starts at (12 - 10) * 13 = 26; rows above the
  // top get a negative y.
  return QRect(-horizontalOffset(), (index.row() - topRow()) * rowHeight_, rowWidth(), rowHeight_);
}

QModelIndex LogListView::indexAt(const QPoint& point) const { return indexOfRow(rowAt(point.y())); }

void LogListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  // The wanted row may fall outside the bar's range, and setValue clamps it: centring row 3 among
  // 15 gives 3 - 7 = -4, which becomes 0.
  const int row = index.row(), shown = rowsShown(), top = topRow();
  int wanted = top;
  // clang-format off
  switch (hint) {
    case PositionAtTop: wanted = row; break;
    case PositionAtBottom: wanted = row - shown + 1; break;
    case PositionAtCenter: wanted = row - shown / 2; break;
    case EnsureVisible:
      // Scrolls no further than needed. With top 10 and 15 shown, rows 10 to 24 stay put, while
      // row 25 gives 25 - 15 + 1 = 11 and becomes the last whole row.
      if (row < top) wanted = row;
      else if (row >= top + shown) wanted = row - shown + 1;
      break;
  }
  // clang-format on
  verticalScrollBar()->setValue(wanted);
}

QModelIndex LogListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int last = rows() - 1;
  if (last < 0) return {};
  const QModelIndex current = currentIndex();
  // With no current line, whatever key is pressed lands on the first one.
  if (!current.isValid()) return indexOfRow(0);
  int row = current.row();
  // clang-format off
  switch (action) {
    case MoveUp: case MovePrevious: row -= 1; break;
    case MoveDown: case MoveNext: row += 1; break;
    case MovePageUp: row -= rowsShown(); break;
    // A page may overshoot the end; the clamp below brings it back. From row 90 of 100, a page of
    // 15 gives 105 and ends at 99.
    case MovePageDown: row += rowsShown(); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = last; break;
    case MoveLeft: case MoveRight: break;
  }
  // clang-format on
  return indexOfRow(std::clamp(row, 0, last));
}

int LogListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int LogListView::verticalOffset() const { return topRow() * rowHeight_; }

void LogListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
  const int last = rows() - 1;
  if (last < 0) return;
  // A drag upwards can give a rectangle of negative height; normalising it puts the top first, so
  // that `first` does not come after `end`.
  QRect area = rect.normalized();
  const int first = std::clamp(rowAt(area.top()), 0, last);
  const int end = std::clamp(rowAt(area.bottom()), 0, last);
  selectionModel()->select(QItemSelection(indexOfRow(first), indexOfRow(end)), flags);
}

QRegion LogListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  // `bottom` is one past the last whole row, so a row partly visible at the lower edge is
  // included. Clipping to these rows keeps the region small for a long selection.
  const int top = topRow(), bottom = topRow() + rowsShown();
  for (const QItemSelectionRange& range : selection) {
    int first = std::max(range.top(), top), last = std::min(range.bottom(), bottom);
    if (first > last) continue;
    region +=
        QRect(0, (first - top) * rowHeight_, viewport()->width(), (last - first + 1) * rowHeight_);
  }
  return region;
}

void LogListView::updateGeometries() {
  QScrollBar& vertical = *verticalScrollBar();
  // The highest value puts the last row at the bottom as a whole row: 100 rows with 15 shown give
  // a range of 0 to 85, and 85 shows rows 85 to 99.
  vertical.setRange(0, std::max(0, rows() - rowsShown()));
  vertical.setPageStep(rowsShown());
  vertical.setSingleStep(1);
  QScrollBar& horizontal = *horizontalScrollBar();
  horizontal.setRange(0, std::max(0, sizeHintForColumn(0) - viewport()->width()));
  horizontal.setPageStep(viewport()->width());
  horizontal.setSingleStep(rowHeight_);
  QAbstractItemView::updateGeometries();
}

// dy is the change of the bar in rows and has to become pixels: going from row 10 to 12 gives -2,
// which moves the picture up 26 pixels when rows are 13 high.
void LogListView::scrollContentsBy(int dx, int dy) { viewport()->scroll(dx, dy * rowHeight_); }

void LogListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  // The dirty area can reach past the last row when the lines do not fill the viewport, so both
  // ends are limited to rows that exist.
  const int first = std::max(rowAt(dirty.top()), 0);
  const int last = std::min(rowAt(dirty.bottom()), rows() - 1);
  for (int row = first; row <= last; ++row) paintRow(painter, row);
}

void LogListView::paintRow(QPainter& painter, int row) {
  const QModelIndex index = indexOfRow(row);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.showDecorationSelected = true;  // a picked line is marked across the whole list
  if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
  if (hasFocus() && index == currentIndex()) option.state |= QStyle::State_HasFocus;
  // A selected line takes the palette's inactive colours while another window is active.
  option.palette.setCurrentColorGroup(isActiveWindow() ? QPalette::Active : QPalette::Inactive);
  itemDelegateForIndex(index)->paint(&painter, option, index);
}

void LogListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  // Without the focus, a change of the current line is not announced as a focus move.
  if (hasFocus()) tellScreenReader(QAccessible::Focus, current);
}

void LogListView::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  // `selected` holds only what was newly selected, so a change that merely deselects is not
  // announced.
  if (!selected.isEmpty()) tellScreenReader(QAccessible::Selection, selected.indexes().first());
}

// A line's item is made only when a screen reader is listening.
void LogListView::tellScreenReader(QAccessible::Event what, const QModelIndex& line) {
  if (!QAccessible::isActive() || !line.isValid()) return;
  QAccessibleEvent event(this, what);
  // The event names the view and a child number; LogListAccessible numbers its children by row, so
  // the row is that number.
  event.setChild(line.row());
  QAccessible::updateAccessibility(&event);
}

}  // namespace zonbel::ui
