#include "DialString.h"

#include "components/TextHelpers.h"

namespace zonbel {

namespace {
// Buffer sizes in which the dial reads the fields.
constexpr std::size_t kNumberBuffer = 14, kSecondsBuffer = 3, kMessageBuffer = 12;
}  // namespace

std::string ComposeDialString(const std::string& number, const std::string& secondsText,
                              const std::string& message, const std::tm& localNow) {
  std::int32_t seconds = NumberFromText(ReadFieldText(secondsText, kSecondsBuffer));
  std::string dial = ReadFieldText(number, kNumberBuffer);
  if (seconds >= 2) dial.append(static_cast<std::size_t>(seconds / 2), ',');
  std::string text = AsciiUpper(ReadFieldText(message, kMessageBuffer));
  auto at = text.find("TIME");
  if (at != std::string::npos) {
    std::string timeText = TimeText(localNow);
    text.replace(at, 4, timeText.substr(11, 2) + timeText.substr(14, 2));
  }
  return dial + text;
}

}  // namespace zonbel
