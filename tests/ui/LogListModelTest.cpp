// The log window's list model: rows straight from the string list, all of one size.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "ui/LogListModel.h"

namespace zonbel::test {
namespace {

// Fills the log window's list model from string lists and reads it back through Qt's model
// interface, without a view. One test checks text, row size and bounds, the other what a change of
// lines signals.
TEST(LogListModel, RowsAreTheLinesWholeAndAllOfOneSize) {
  StringList lines;
  for (std::string_view line : {"first", "", "the longest line of them all", "last"})
    lines.Add(line);
  // The 13 is the row height, which the size hints below have to repeat.
  ui::LogListModel model(13, nullptr);
  QFont font;
  model.showLines(lines, font);
  ASSERT_EQ(model.rowCount(), 4);
  const int widest = QFontMetrics(font).horizontalAdvance("the longest line of them all");
  for (int row = 0; row < 4; ++row) {
    QModelIndex index = model.index(row, 0);
    EXPECT_EQ(index.data().toString().toStdString(), lines[static_cast<std::size_t>(row)]);
    QSize size = index.data(Qt::SizeHintRole).toSize();
    EXPECT_EQ(size.height(), 13);
    // Each row, even the empty one, reports a width beyond the longest line's.
    EXPECT_GT(size.width(), widest);
  }
  EXPECT_FALSE(model.index(4, 0).isValid());
}

TEST(LogListModel, ShowingOtherLinesResetsTheModel) {
  StringList none, two;
  two.Add("a");
  two.Add("b");
  ui::LogListModel model(13, nullptr);
  EXPECT_EQ(model.rowCount(), 0);
  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  model.showLines(two, QFont());
  model.showLines(none, QFont());
  // Replacing the lines with none counts as a reset too, so a view would drop its old rows.
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace zonbel::test
