// The growing line list: lines come back whole and in order across its blocks; a copy keeps
// the lines as they were when it was taken while the original grows; adding to such a copy
// leaves the original alone; the longest line is that of the copy's own lines.
#include <gtest/gtest.h>

#include <string>

#include "components/StringList.h"

namespace zonbel {
namespace {

std::string lineNumber(std::size_t i) { return "line " + std::to_string(i) + std::string(i % 7, '.'); }

TEST(StringList, LinesComeBackWholeAndInOrderAcrossBlocks) {
  StringList lines;
  EXPECT_EQ(lines.Count(), 0u);
  const std::string huge(3u << 20, 'x');  // longer than a block: it takes one of its own
  for (std::size_t i = 0; i < 200000; ++i) {
    lines.Add(lineNumber(i));
    if (i == 1000) lines.Add("");
    if (i == 1001) lines.Add(huge);
  }
  ASSERT_EQ(lines.Count(), 200002u);
  bool allWhole = true;
  std::size_t read = 0;
  for (std::size_t i = 0; i < 200000 && allWhole; ++i, ++read) {
    allWhole = lines[read] == lineNumber(i);
    if (i == 1000) {
      EXPECT_EQ(lines[++read], "");
    }
    if (i == 1001) {
      EXPECT_EQ(lines[++read], huge);
    }
  }
  EXPECT_TRUE(allWhole);
  EXPECT_EQ(lines.Longest(), 1003u);
}

TEST(StringList, ACopyKeepsItsLinesWhileTheOriginalGrows) {
  StringList log;
  log.Add("a");
  log.Add("bbb");
  StringList copy = log;
  EXPECT_TRUE(copy.SharesLinesWith(log));
  log.Add("the longest of all");
  log.Add("d");
  ASSERT_EQ(copy.Count(), 2u);
  EXPECT_EQ(copy[1], "bbb");
  EXPECT_EQ(copy.Longest(), 1u);
  EXPECT_EQ(log.Longest(), 2u);
  EXPECT_EQ(log.Count(), 4u);
}

TEST(StringList, AddingToAnOvertakenCopyLeavesTheOriginalAlone) {
  StringList log;
  log.Add("a");
  StringList copy = log;
  log.Add("b");
  copy.Add("c");
  EXPECT_FALSE(copy.SharesLinesWith(log));
  ASSERT_EQ(copy.Count(), 2u);
  EXPECT_EQ(copy[0], "a");
  EXPECT_EQ(copy[1], "c");
  ASSERT_EQ(log.Count(), 2u);
  EXPECT_EQ(log[1], "b");
  // A copy that is the newest holder of its lines goes on growing them in place.
  StringList tip = log;
  log = StringList();
  tip.Add("d");
  EXPECT_EQ(tip[2], "d");
}

TEST(StringList, AnEmptyListHasNoLongestLineAndSharesNothing) {
  StringList none, other;
  EXPECT_EQ(none.Longest(), 0u);
  EXPECT_FALSE(none.SharesLinesWith(other));
  EXPECT_EQ(none.Capacity(), 0u);
}

}  // namespace
}  // namespace zonbel
