#pragma once
// The log window's list: an item view whose rows all have one height, so it places a row by
// arithmetic and lays out, paints and asks the model for the visible rows only. It opens at
// once on a log of any length, where a list view would lay out every row first. It scrolls a
// whole row at a time, like a list box. A screen reader sees it as a list of the lines
// (LogListAccessible) and hears of the current line as it moves.
#include <QAbstractItemView>
#include <QAccessible>

namespace zonbel::ui {

class LogListView : public QAbstractItemView {
 public:
  LogListView(int rowHeight, QWidget* parent);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  int sizeHintForRow(int row) const override;
  int sizeHintForColumn(int column) const override;

  int topRow() const;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  int rows() const;
  int rowWidth() const;
  // Whole rows the viewport shows (at least one).
  int rowsShown() const;
  int rowAt(int y) const { return topRow() + (y < 0 ? -1 : y / rowHeight_); }
  QModelIndex indexOfRow(int row) const;
  void paintRow(QPainter& painter, int row);
  void tellScreenReader(QAccessible::Event what, const QModelIndex& line);

  int rowHeight_;
};

}  // namespace zonbel::ui
