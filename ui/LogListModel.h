#pragma once
// The log window's lines as a list model over a copy of the list box's lines, which shares
// their store: nothing is copied line by line, and every row has the same size, so a view
// shows a million lines at once.
#include <QAbstractListModel>
#include <QFont>
#include <QSize>

#include "components/StringList.h"

namespace zonbel::ui {

class LogListModel : public QAbstractListModel {
 public:
  LogListModel(int rowHeight, QObject* parent);

  // Shows `lines` as they are now. Every row is as wide as the widest of
  // the first and the longest line in `font`, so no line is elided.
  void showLines(const StringList& lines, const QFont& font);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  int widestWidth(const StringList& lines, const QFont& font) const;

  int rowHeight_;
  StringList lines_;
  QSize rowSize_;
};

}  // namespace zonbel::ui
