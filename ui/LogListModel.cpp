/*
 * Serves the lines of a StringList to a view as text, with one size hint shared by all rows.
 * showLines replaces the lines and the size inside a single model reset, so an attached view never
 * sees new lines with the old width.
 */
#include "ui/LogListModel.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <limits>

namespace zonbel::ui {

namespace {

constexpr int kTextMargins = 8;  // the item view's margins either side of a line's text

QString text(std::string_view line) {
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

}  // namespace

LogListModel::LogListModel(int rowHeight, QObject* parent)
    : QAbstractListModel(parent), rowHeight_(rowHeight) {}

int LogListModel::widestWidth(const StringList& lines, const QFont& font) const {
  if (lines.Count() == 0) return 0;
  QFontMetrics metrics(font);
  // Two lines are measured, not each one. With advances of 120 and 300 pixels the row width is 300
  // + 8 = 308.
  int first = metrics.horizontalAdvance(text(lines[0]));
  int longest = metrics.horizontalAdvance(text(lines[lines.Longest()]));
  return std::max(first, longest) + kTextMargins;
}

void LogListModel::showLines(const StringList& lines, const QFont& font) {
  beginResetModel();
  lines_ = lines;
  rowSize_ = QSize(widestWidth(lines, font), rowHeight_);
  endResetModel();
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // Qt counts rows in int, so a larger count is capped instead of wrapping to a negative number.
  return static_cast<int>(std::min<std::size_t>(lines_.Count(), std::numeric_limits<int>::max()));
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole) return text(lines_[static_cast<std::size_t>(index.row())]);
  if (role == Qt::SizeHintRole) return rowSize_;
  return {};
}

}  // namespace zonbel::ui
