/*
 * Builds call-log lines and takes them apart by fixed columns: LogLine and ComposeLogLine join a
 * time text and a message, and LogMessageOf cuts the message out again.
 */
#include "LogLine.h"

#include "components/TextHelpers.h"

namespace zonbel {

std::string LogLine(const std::tm& local, std::string_view message) {
  std::string line;
  ComposeLogLine(line, TimeText(local), message);
  return line;
}

void ComposeLogLine(std::string& line, std::string_view timeText, std::string_view message) {
  line.reserve(kLogMessageStart + kLongestLogMessage);
  line.assign(1, ' ');
  line += timeText;
  line += "  ";
  line += message.substr(0, kLongestLogMessage);
}

std::string_view LogMessageOf(std::string_view logLine) {
  // The two spaces must stand at 25 and 26; the size is tested first because substr throws on a
  // start beyond the end.
  if (logLine.size() < kLogMessageStart || logLine.substr(kLogMessageStart - 2, 2) != "  ")
    return logLine;
  return logLine.substr(kLogMessageStart);
}

}  // namespace zonbel
