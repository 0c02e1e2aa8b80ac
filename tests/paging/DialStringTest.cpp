// Composing the page dial string from the fields.
#include <gtest/gtest.h>

#include "paging/DialString.h"

namespace zonbel {
namespace {

std::tm clock(int hour, int minute) {
  std::tm t{};
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_mday = 3;
  t.tm_year = 97;
  return t;
}

TEST(DialString, ComposesNumberPauseAndMessage) {
  struct Case {
    const char* number;
    const char* seconds;
    const char* message;
    int hour, minute;
    const char* dial;
  } cases[] = {
      {"853-1212", "15", "999-Time", 14, 5, "853-1212,,,,,,,999-1405"},
      {"1", "0_", "2", 14, 5, "12"},
      {"1", "1_", "2", 14, 5, "12"},
      {"1", "__", "2", 14, 5, "12"},
      {"1", "_5", "2", 14, 5, "12"},
      {"12345678901234567890", "2_", "", 14, 5, "1234567890123,"},
      {"", "", "abcdefghijklmnop", 14, 5, "ABCDEFGHIJK"},
      {"", "", "999-Time", 9, 7, "999-0907"},
      {"", "", "Time", 0, 0, "0000"},
      {"", "", "timetime", 14, 5, "1405TIME"},
      {"", "", "1234567-TIME", 14, 5, "1234567-TIM"},  // the cut splits TIME: not replaced
      {"", "", "x\xe9time", 23, 59, "X\xe9" "2359"},
      {"853-1212", "", "abc", 14, 5, "853-1212ABC"},
      {"9~9^M", "", "~1", 14, 5, "9~9^M~1"},  // the modem layer gives ~ and ^ their meaning
      {"", "", "", 14, 5, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComposeDialString(c.number, c.seconds, c.message, clock(c.hour, c.minute)), c.dial)
        << c.number << " / " << c.seconds << " / " << c.message;
  EXPECT_EQ(ComposeDialString("1", "99", "", clock(14, 5)), "1" + std::string(49, ','));
}

// CALL, in any letter case, becomes the caller's digits; nothing when the number is unknown
// or withheld. The message is cut at 11 characters before the word is looked for.
TEST(DialString, PutsTheCallersDigitsForCall) {
  struct Case {
    const char* message;
    const char* caller;
    const char* dial;
  } cases[] = {
      {"999-CALL", "5552220000", "999-5552220000"},
      {"999-call", "5552220000", "999-5552220000"},
      {"Call-Time", "+1 (555) 222-0000", "15552220000-1405"},
      {"999-CALL", "", "999-"},
      {"999-CALL", "Private", "999-"},
      {"999-CALL", "Out Of Area", "999-"},
      {"CALLCALL", "12", "12CALL"},
      {"1234567-CALL", "12", "1234567-CAL"},  // cut before the word is whole
      {"999", "5552220000", "999"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComposeDialString("", "", c.message, clock(14, 5), c.caller), c.dial)
        << c.message << " / " << c.caller;
}

}  // namespace
}  // namespace zonbel
