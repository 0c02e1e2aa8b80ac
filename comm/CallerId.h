#pragma once
// Who called, as one caller-ID report of the modem's tells it.
#include <string>

#include "comm/CallerIdLine.h"

namespace zonbel {

// The longest number and name kept: "Caller ", a number, a space and a name fit a log line.
inline constexpr std::size_t kLongestCallerNumber = 20;
inline constexpr std::size_t kLongestCallerName = 24;

// A number the network does not give: "P" (private) or "O" (out of area) in the report.
enum class Withheld { No, Private, OutOfArea };

struct CallerId {
  std::string date;    // DATE as sent, MMDD
  std::string time;    // TIME as sent, HHMM
  std::string number;  // the number, "Private" or "Out Of Area"; empty when none was sent
  std::string name;    // the name, "Private" or "Out Of Area"; empty when none was sent
  // Values keep code page 1252's letters as sent (bytes A0-FF: "M\xDCLLER"); its control
  // characters become "?". What leaves the program as text takes them as UTF-8 (Utf8From1252).
  Withheld withheld = Withheld::No;  // what the number's "Private" or "Out Of Area" stands for

  bool saysWho() const { return !number.empty() || !name.empty(); }
  // "2220002222 Modem B", "Private", "Modem B": the number, then the name when it adds one.
  std::string text() const;
  bool operator==(const CallerId&) const = default;
};

// Collects the lines of one report; the keys that say nothing about the caller are ignored.
// The values come from the telephone line: anything but printable ASCII becomes "?".
class CallerIdReport {
 public:
  void add(const CallerIdLine& line);
  bool started() const { return started_; }
  // The report so far; the next line starts a new one.
  CallerId take();

 private:
  CallerId id_;
  bool started_ = false;
};

}  // namespace zonbel
