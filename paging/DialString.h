#pragma once
// The page dial string: the number, a comma (two seconds' pause) for every two seconds of
// delay, and the message in upper case with its first TIME turned into the time as HHMM and
// its first CALL into the digits of the caller's number (nothing when it is not known).
#include <ctime>
#include <string>

namespace zonbel {

// The fields' texts as they stand; each is cut as the dial reads it (number 13 characters,
// seconds 2, message 11). `callerNumber` as the caller-ID report gave it ("Private" when
// withheld); only its digits go out.
std::string ComposeDialString(const std::string& number, const std::string& secondsText,
                              const std::string& message, const std::tm& localNow,
                              const std::string& callerNumber = {});
// The digits of `text`, in order: "+1 (555) 222-0000" gives "15552220000".
std::string DigitsOf(const std::string& text);

}  // namespace zonbel
