/*
 * Builds the string the modem dials for a page. Fields are cut to their buffer sizes first, then
 * number, pause commas and message are joined in that order. The message is upper-cased before the
 * placeholder searches, so a lower-case "time" is replaced too.
 */
#include "DialString.h"

#include "components/TextHelpers.h"

namespace zonbel {

namespace {
// Buffer sizes in which the dial reads the fields.
constexpr std::size_t kNumberBuffer = 14, kSecondsBuffer = 3, kMessageBuffer = 12;
}  // namespace

std::string DigitsOf(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string ComposeDialString(const std::string& number, const std::string& secondsText,
                              const std::string& message, const std::tm& localNow,
                              const std::string& callerNumber) {
  std::int32_t seconds = NumberFromText(ReadFieldText(secondsText, kSecondsBuffer));
  std::string dial = ReadFieldText(number, kNumberBuffer);
  // Integer division drops an odd second: 5 gives two commas. The guard also keeps negative values
  // from the unsigned cast.
  if (seconds >= 2) dial.append(static_cast<std::size_t>(seconds / 2), ',');
  std::string text = AsciiUpper(ReadFieldText(message, kMessageBuffer));
  auto at = text.find("TIME");
  if (at != std::string::npos) {
    std::string timeText = TimeText(localNow);
    text.replace(at, 4, timeText.substr(11, 2) + timeText.substr(14, 2));
  }
  at = text.find("CALL");
  if (at != std::string::npos) text.replace(at, 4, DigitsOf(callerNumber));
  return dial + text;
}

}  // namespace zonbel
