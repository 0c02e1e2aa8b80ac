#pragma once
// The call log's line: a space, the 24-character time text, two spaces, the message.
#include <ctime>
#include <string>
#include <string_view>

namespace zonbel {

// The longest message a line holds: a line and its zero fit an 80-byte buffer.
constexpr std::size_t kLongestLogMessage = 52;
// Where the message starts: after a space, the 24-character time text and two spaces.
constexpr std::size_t kLogMessageStart = 27;

// kLogMessageStart + n characters for a message of n characters (a longer message is cut to
// 52).
std::string LogLine(const std::tm& local, std::string_view message);
// The same line into `line` (its room kept for the next), from the time text made already.
void ComposeLogLine(std::string& line, std::string_view timeText, std::string_view message);
// The message of a log line, without its time text; a text that is no log line, whole.
std::string_view LogMessageOf(std::string_view logLine);

}  // namespace zonbel
