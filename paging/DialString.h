#pragma once
// The page dial string: the number, a comma (two seconds' pause) for every two seconds of
// delay, and the message in upper case with its first TIME turned into the time as HHMM.
#include <ctime>
#include <string>

namespace zonbel {

// The fields' texts as they stand; each is cut as the dial reads it (number 13 characters,
// seconds 2, message 11).
std::string ComposeDialString(const std::string& number, const std::string& secondsText,
                              const std::string& message, const std::tm& localNow);

}  // namespace zonbel
