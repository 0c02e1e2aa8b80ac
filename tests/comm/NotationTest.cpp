// The ^/~ notation of everything the modem layer sends.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "comm/ModemNotation.h"
#include "components/EventLoop.h"

namespace zonbel {
namespace {

struct BytesCase {
  const char* text;
  std::string bytes;
};

// Printable ASCII as it is, any other byte as \xNN, so that names and messages stay ASCII.
std::ostream& operator<<(std::ostream& out, const BytesCase& c) {
  out << '"';
  for (char byte : std::string(c.text)) {
    const auto ch = static_cast<unsigned char>(byte);
    if (ch >= 0x20 && ch < 0x7f) {
      out << ch;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out << "\\x" << kHex[ch >> 4] << kHex[ch & 15];
    }
  }
  return out << '"';
}

// A case's name spells its text out, so that a row added to the table renames no other case:
// letters and digits as they are, every other character by its name.
std::string SpelledOut(const char* text) {
  static const std::map<char, std::string> kNames = {
      {'^', "Caret"},     {'~', "Tilde"},    {'[', "OpenBracket"}, {']', "CloseBracket"},
      {'{', "OpenBrace"}, {'@', "At"},       {'\\', "Backslash"},  {'_', "Underscore"},
      {' ', "Space"},     {'`', "Backtick"}, {'-', "Dash"},        {',', "Comma"}};
  std::string name;
  for (const char* at = text; *at != '\0'; ++at) {
    const auto ch = static_cast<unsigned char>(*at);
    std::string part;
    if (std::isalnum(ch)) {
      part = std::string(1, *at);
    } else if (auto found = kNames.find(*at); found != kNames.end()) {
      part = found->second;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      part = std::string("x") + kHex[ch >> 4] + kHex[ch & 15];
    }
    bool joined =
        !name.empty() && std::isalnum(ch) && std::isalnum(static_cast<unsigned char>(at[-1]));
    name += (name.empty() || joined ? "" : "_") + part;
  }
  return name.empty() ? "Empty" : name;
}

class NotationBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(NotationBytesTest, SendsTheseBytes) {
  EXPECT_EQ(NotationBytes(GetParam().text), GetParam().bytes) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Notations, NotationBytesTest,
    ::testing::Values(BytesCase{"^M", "\r"}, BytesCase{"ATDT123^M", "ATDT123\r"},
                      BytesCase{"^[", "\x1b"}, BytesCase{"^a", "\x01"}, BytesCase{"^z", "\x1a"},
                      BytesCase{"^@", std::string(1, '\0')}, BytesCase{"^\\", "\x1c"},
                      BytesCase{"^]", "\x1d"}, BytesCase{"^^", "\x1e"}, BytesCase{"^_", "\x1f"},
                      // anything else after "^" leaves both characters as they are
                      BytesCase{"^1", "^1"}, BytesCase{"^ ", "^ "}, BytesCase{"^`", "^`"},
                      BytesCase{"^{", "^{"}, BytesCase{"^\xe9", "^\xe9"},
                      // a "^" at the end is sent as it is
                      BytesCase{"12^", "12^"}, BytesCase{"^", "^"},
                      // the character after a control pair is read afresh
                      BytesCase{"^^M", "\x1eM"}, BytesCase{"^M^M", "\r\r"},
                      BytesCase{"853-1212,,,999", "853-1212,,,999"}, BytesCase{"", ""}),
    [](const auto& test) { return SpelledOut(test.param.text); });

TEST(NotationSteps, TildeIsAPauseAndSendsNothing) {
  using Steps = std::vector<NotationStep>;
  const Ticks pause = ModemTiming::TildeDelay;
  EXPECT_EQ(ParseNotation("12~34"), (Steps{std::string("12"), pause, std::string("34")}));
  EXPECT_EQ(ParseNotation("~~"), (Steps{pause, pause}));
  // "^" before "~" is sent unchanged and the "~" still pauses
  EXPECT_EQ(ParseNotation("^~^M"), (Steps{std::string("^"), pause, std::string("\r")}));
  EXPECT_EQ(NotationBytes("+++~~~ATH0^M"), "+++ATH0\r");
}

TEST(ModemTiming, TicksAreFiftyFiveMilliseconds) {
  EXPECT_EQ(Millis(ModemTiming::CmdTimeout), Millis(10010));
  EXPECT_EQ(Millis(ModemTiming::DialTimeout), Millis(29700));
  EXPECT_EQ(Millis(ModemTiming::DelayFactor), Millis(110));
  EXPECT_EQ(Millis(ModemTiming::TildeDelay), Millis(495));
  EXPECT_EQ(Millis(ModemTiming::RingWaitTimeout), Millis(10010));
}

}  // namespace
}  // namespace zonbel
