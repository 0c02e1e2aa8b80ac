#pragma once
// The call log as tests read it: its messages without the time text each line begins with.
#include <algorithm>
#include <string>
#include <vector>

#include "app/TForm1.h"
#include "calllog/LogLine.h"

namespace zonbel::test {

inline std::vector<std::string> LogMessages(TForm1& form) {
  std::vector<std::string> messages;
  const StringList& lines = form.CallLog->Lines();
  for (std::size_t i = 0; i < lines.Count(); ++i) messages.emplace_back(LogMessageOf(lines[i]));
  return messages;
}

// How many times `message` stands in the log.
inline long CountLogged(TForm1& form, const std::string& message) {
  const std::vector<std::string> messages = LogMessages(form);
  return std::count(messages.begin(), messages.end(), message);
}

}  // namespace zonbel::test
