// Taking the fields over into the record when a field is left.
#include <gtest/gtest.h>

#include <cstdint>

#include "settings/FillFields.h"
#include "settings/TakeOver.h"

namespace zonbel {
namespace {

// Checks how field texts pass into a SettingsRecord and back again. untouched() returns the texts
// that match DefaultSettings, so one edit is the only difference TakeOverFields can find; it
// returns whether something changed and stores the new value. The later tests go the other way,
// through MaskTextOf and FieldTextsOf, where a cut number can itself count as a change.
SettingsFieldTexts untouched() { return {"2", "5", "853-1212", "15", "2", "999-Time"}; }

TEST(TakeOver, OnlyARealDifferenceCounts) {
  struct Case {
    const char* what;
    void (*edit)(SettingsFieldTexts&);
    bool changed;
    void (*check)(const SettingsRecord&);
  } cases[] = {
      {"no edit", [](SettingsFieldTexts&) {}, false, [](const SettingsRecord&) {}},
      {"case-only change", [](SettingsFieldTexts& f) { f.send = "999-TIME"; }, true,
       [](const SettingsRecord& r) { EXPECT_EQ(TextOf(r.CfgSend), "999-TIME"); }},
      {"trailing space", [](SettingsFieldTexts& f) { f.number = "853-1212 "; }, true,
       [](const SettingsRecord& r) { EXPECT_EQ(TextOf(r.CfgNumber), "853-1212 "); }},
      {"_5 seconds", [](SettingsFieldTexts& f) { f.seconds = "_5"; }, true,
       [](const SettingsRecord& r) { EXPECT_EQ(r.CfgSeconds, 0); }},
      {"5_ seconds", [](SettingsFieldTexts& f) { f.seconds = "5_"; }, true,
       [](const SettingsRecord& r) { EXPECT_EQ(r.CfgSeconds, 5); }},
      {"emptied rings", [](SettingsFieldTexts& f) { f.rings = "_"; }, true,
       [](const SettingsRecord& r) { EXPECT_EQ(r.CfgRings, 0); }},
      {"port 9", [](SettingsFieldTexts& f) { f.comPort = "9"; }, true,
       [](const SettingsRecord& r) { EXPECT_EQ(r.CfgComPort, 9); }},
  };
  // Fields and record start afresh for each case, so no edit carries over. An underscore is an
  // empty place and ends the number: "5_" is stored as 5, but "_5" and "_" as 0.
  for (const auto& c : cases) {
    SettingsFieldTexts fields = untouched();
    c.edit(fields);
    SettingsRecord record = DefaultSettings();
    EXPECT_EQ(TakeOverFields(fields, record), c.changed) << c.what;
    c.check(record);
  }
}

TEST(TakeOver, ALongerTextKeepsTheTailOfTheOldOneAfterItsZero) {
  SettingsRecord record = DefaultSettings();
  SettingsFieldTexts fields = untouched();
  fields.send = "1";
  ASSERT_TRUE(TakeOverFields(fields, record));
  // Only the new text and its zero are written: "1" and the zero cover the first two characters of
  // "999-Time", and "9-Time" stays behind them.
  EXPECT_EQ(std::string(record.CfgSend.data(), 8), std::string("1\0" "9-Time", 8));
}

TEST(TakeOver, TextsBeyondTheRecordAreCutAndThenNoLongerCountAsChanges) {
  SettingsRecord record = DefaultSettings();
  SettingsFieldTexts fields = untouched();
  fields.number = std::string(60, '7');
  fields.send = "12345678901234567890";
  ASSERT_TRUE(TakeOverFields(fields, record));
  // Of the 60 digits 41 are kept, and of the 20 characters in send the first 14.
  EXPECT_EQ(TextOf(record.CfgNumber), std::string(41, '7'));
  EXPECT_EQ(TextOf(record.CfgSend), "12345678901234");
  // The comparison has to use the cut text; otherwise the same overlong field would count as
  // changed each time it is left.
  EXPECT_FALSE(TakeOverFields(fields, record));
}

// A number longer than its field shows its leading digits, as the field cuts a longer text;
// only a negative one shows blank.
TEST(TakeOver, AStoredNumberShowsItsLeadingDigitsAndANegativeOneBlank) {
  struct Case {
    std::int32_t stored;
    // The width of the field. 100 in two places shows "10", 7 in two places stays "7" without
    // padding, and a negative number gives one underscore per place.
    int places;
    const char* shown;
  } cases[] = {
      {0, 1, "0"},  {7, 2, "7"},    {15, 2, "15"}, {10, 1, "1"},
      {12, 1, "1"}, {100, 2, "10"}, {99, 2, "99"}, {INT32_MAX, 2, "21"},
      {-1, 1, "_"}, {-5, 2, "__"},  {-10, 1, "_"}, {INT32_MIN, 1, "_"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskTextOf(c.stored, c.places), c.shown) << c.stored << " in " << c.places;
}

TEST(TakeOver, AStoredTwelveRingsShownAsOneIsTakenOverAsOne) {
  SettingsRecord record = DefaultSettings();
  record.CfgRings = 12;
  SettingsFieldTexts fields = FieldTextsOf(record);
  EXPECT_EQ(fields.rings, "1");
  // Nothing was typed, yet the shown "1" differs from the stored 12, so the record changes. After
  // that both agree, and a second pass finds no change.
  EXPECT_TRUE(TakeOverFields(fields, record));
  EXPECT_EQ(record.CfgRings, 1);
  EXPECT_FALSE(TakeOverFields(FieldTextsOf(record), record));
}

TEST(TakeOver, FieldsFilledFromTheRecordAreNoChange) {
  SettingsRecord record = DefaultSettings();
  EXPECT_FALSE(TakeOverFields(FieldTextsOf(record), record));
  EXPECT_EQ(record, DefaultSettings());
}

}  // namespace
}  // namespace zonbel
