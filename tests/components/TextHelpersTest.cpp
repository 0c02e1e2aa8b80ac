// Number from text, field reading, the time text and the title rule.
#include <gtest/gtest.h>

#include <ctime>

#include "components/Application.h"
#include "components/TextHelpers.h"

namespace zonbel {
namespace {

// Leading white space is skipped, then one sign at most, then digits are read up to the first
// other character; no digits give 0. One past the largest 32-bit value wraps round to the
// smallest.
TEST(NumberFromText, FollowsTheRunTimeRule) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"", 0},      {"_", 0},        {"5_", 5},       {"_5", 0},        {"12", 12},
      {" \t\n\v\f\r7", 7}, {"+3", 3},  {"-4x", -4},     {"--4", 0},       {"abc", 0},
      {"2147483647", 2147483647},    {"2147483648", -2147483647 - 1},  {"9 9", 9},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberFromText(c.text), c.value) << '"' << c.text << '"';
}

// The size includes a place for a terminator, so 14 keeps 13 characters. Size 0 must give an empty
// text, like size 1, and not wrap below zero.
TEST(ReadFieldText, KeepsAtMostSizeMinusOneCharacters) {
  EXPECT_EQ(ReadFieldText("853-1212-9999-77", 14), "853-1212-9999");
  EXPECT_EQ(ReadFieldText("7", 2), "7");
  EXPECT_EQ(ReadFieldText("77", 2), "7");
  EXPECT_EQ(ReadFieldText("x", 1), "");
  EXPECT_EQ(ReadFieldText("x", 0), "");
}

// UTC keeps the expected texts independent of the machine's time zone.
std::tm utc(std::time_t seconds) {
  std::tm broken{};
  gmtime_r(&seconds, &broken);
  return broken;
}

TEST(TimeText, FixedFieldsWithLeadingZeros) {
  struct Case {
    std::time_t at;
    const char* text;
  } cases[] = {
      {865346709, "Tue Jun 03 14:05:09 1997"},
      {0, "Thu Jan 01 00:00:00 1970"},
      {-86400L * 365, "Wed Jan 01 00:00:00 1969"},         // before 1970
      {2211670861, "Wed Feb 01 01:01:01 2040"},  // after 2038
      {1167609600, "Mon Jan 01 00:00:00 2007"},
      {1167609600 + 86400 * 35, "Mon Feb 05 00:00:00 2007"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeText(utc(c.at)), c.text);
}

// The weekday runs with i and does not match the date, so the names must come from tm_wday and
// tm_mon as given, not be worked out from the date.
TEST(TimeText, EveryWeekdayAndMonthHasItsName) {
  const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm t{};
  t.tm_mday = 9;
  t.tm_year = 126;
  for (int i = 0; i < 12; ++i) {
    t.tm_wday = i % 7;
    t.tm_mon = i;
    std::string text = TimeText(t);
    ASSERT_EQ(text.size(), 24u);
    EXPECT_EQ(text.substr(0, 3), days[i % 7]);
    EXPECT_EQ(text.substr(4, 3), months[i]);
    EXPECT_EQ(text.substr(8, 2), "09");
  }
}

// Five year digits would make 25 characters; the text must stay at 24. Which digits remain is not
// checked.
TEST(TimeText, AYearBeyondFourDigitsKeepsTheWidth) {
  std::tm t{};
  t.tm_mday = 1;
  t.tm_year = 12345 - 1900;
  EXPECT_EQ(TimeText(t).size(), 24u);
}

// The byte 0xE9, outside ASCII, passes unchanged while the z after it is raised.
TEST(AsciiUpper, OnlyLettersAToZ) {
  EXPECT_EQ(AsciiUpper("999-time \xe9z"), "999-TIME \xe9Z");
}

// The folder goes, with either kind of slash, and so does everything from the first dot. The first
// letter keeps its case and the rest become lower case: zB.EXE gives zb, and zonbel is not
// capitalised.
TEST(Title, FromTheProgramFileName) {
  struct Case {
    const char* exe;
    const char* title;
  } cases[] = {
      {"C:\\TOOLS\\PAGING\\PAGER.EXE", "Pager"},
      {"/opt/zonbel/zonbel", "zonbel"},
      {"/opt/zonbel/ZONBEL.v2.bin", "Zonbel"},
      {"\\\\SERVER\\SHARE\\zB.EXE", "zb"},
      {"/x/q", "q"},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleFromExeName(c.exe), c.title) << c.exe;
}

}  // namespace
}  // namespace zonbel
