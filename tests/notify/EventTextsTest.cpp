// The event's id of each kind, the type filter, the time text and the JSON object.
#include <gtest/gtest.h>

#include "notify/EventJson.h"
#include "notify/EventKinds.h"
#include "notify/IsoTime.h"

namespace zonbel::test {
namespace {

// Each kind's id as scripts and subscribers name it, and the README's order of them all.
TEST(EventIds, EachKindHasItsOwnIdInTheReadmesOrder) {
  // clang-format off
  const std::vector<std::string> readme{
      "started", "ring", "caller", "ignored", "page-now", "countdown", "aborted", "hung-up",
      "dialed", "busy", "no-dialtone", "modem-error", "call-ended", "modem-lost", "modem-back",
      "page-held", "init-refused", "init-unanswered", "settings-refused", "lock-taken-over",
      "reloaded", "remote-command", "event-program-trouble", "mqtt-trouble", "history-trouble"};
  // clang-format on
  EXPECT_EQ(AllEventIds(), readme);
  EXPECT_STREQ(EventId(EventKind::Dialed), "dialed");
  EXPECT_STREQ(EventId(EventKind::HistoryTrouble), "history-trouble");
  // Nothing the program writes is of no kind: "other" is no id.
  EXPECT_FALSE(EventTypeFilter("other").unknown().empty());
}

TEST(EventTypeFilter, LetsThroughOnlyTheNamedIdsAndTellsOfUnknownOnes) {
  EXPECT_TRUE(EventTypeFilter("").passes("ring"));
  EventTypeFilter filter("caller, dialed,,modem-lost dailed");
  EXPECT_TRUE(filter.passes("caller"));
  EXPECT_TRUE(filter.passes("modem-lost"));
  EXPECT_FALSE(filter.passes("ring"));
  EXPECT_EQ(filter.unknown(), std::vector<std::string>{"dailed"});
  // A list of nothing but a slip lets nothing through rather than everything.
  EXPECT_FALSE(EventTypeFilter("dailed").passes("dialed"));
}

TEST(IsoTime, GivesTheZoneAsHoursAndMinutes) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 25;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_gmtoff = 3600;
  EXPECT_EQ(IsoTime(t), "2026-12-25T14:05:09+01:00");
  t.tm_gmtoff = -(9 * 3600 + 30 * 60);
  EXPECT_EQ(IsoTime(t), "2026-12-25T14:05:09-09:30");
  t.tm_gmtoff = 0;
  EXPECT_EQ(IsoTime(t), "2026-12-25T14:05:09+00:00");
}

TEST(EventJson, HoldsTheEventWithItsCallerOrNull) {
  NotifyEvent event{
      "Dialed Pager", "", "", "dialed", "2220002222", "Modem B", 2, "2026-12-25T14:05:00+01:00", 2};
  EXPECT_EQ(EventJson(event),
            "{\"event\":\"dialed\",\"text\":\"Dialed Pager\",\"time\":"
            "\"2026-12-25T14:05:00+01:00\",\"port\":2,\"rings\":2,\"caller\":{\"number\":"
            "\"2220002222\",\"name\":\"Modem B\",\"withheld\":null}}");
  event.callerName.clear();
  EXPECT_NE(EventJson(event).find(
                "\"caller\":{\"number\":\"2220002222\",\"name\":null,\"withheld\":null}"),
            std::string::npos);
  event.callerNumber.clear();
  EXPECT_NE(EventJson(event).find("\"caller\":null}"), std::string::npos);
}

// The modem's "Private" stands in for a number the network withheld: the JSON says why
// instead, for the event and for the caller topic alike.
TEST(EventJson, AWithheldNumberIsNullWithItsReason) {
  NotifyEvent event{"Caller Private", "", "Private", "caller", "Private", "", 1, "T", 2};
  event.withheld = Withheld::Private;
  EXPECT_NE(
      EventJson(event).find("\"caller\":{\"number\":null,\"name\":null,\"withheld\":\"private\"}"),
      std::string::npos)
      << EventJson(event);
  CallerId caller{"1225", "1405", "Out Of Area", "", Withheld::OutOfArea};
  EXPECT_EQ(CallerJson(caller, "", "2026-12-25T14:05:00+01:00"),
            "{\"number\":null,\"name\":null,\"time\":\"2026-12-25T14:05:00+01:00\","
            "\"withheld\":\"out-of-area\"}");
  CallerId known{"1225", "1405", "2220002222", "MODEM B", Withheld::No};
  EXPECT_EQ(CallerJson(known, "Modem B", "T"),
            "{\"number\":\"2220002222\",\"name\":\"Modem B\",\"time\":\"T\",\"withheld\":null}");
}

// Names and texts are code page 1252; JSON is UTF-8, its control characters escaped.
TEST(EventJson, TextsLeaveAsUtf8WithQuotesBackslashesAndControlsEscaped) {
  NotifyEvent event{"a\"b\\c\n\x01", "", "M\xDCLLER", "caller", "", "M\xDCLLER \x80", 0, "T", 1};
  const std::string json = EventJson(event);
  EXPECT_NE(json.find("\"text\":\"a\\\"b\\\\c\\n\\u0001\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"name\":\"M\xC3\x9CLLER \xE2\x82\xAC\""), std::string::npos) << json;
  EXPECT_EQ(CallerJson({"", "", "", "", Withheld::No}, "M\xDCLLER", "T"),
            "{\"number\":null,\"name\":\"M\xC3\x9CLLER\",\"time\":\"T\",\"withheld\":null}");
}

}  // namespace
}  // namespace zonbel::test
