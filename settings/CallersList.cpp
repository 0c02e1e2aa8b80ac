#include "settings/CallersList.h"

#include <algorithm>
#include <cctype>

#include "settings/SettingsFolder.h"

namespace zonbel {

namespace {

constexpr const char* kFileName = "callers.conf";
constexpr std::size_t kMostBytes = 1 << 20;  // far more than any list of callers holds
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string lowered(std::string_view text) {
  std::string low(text);
  std::transform(low.begin(), low.end(), low.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return low;
}

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The line without its comment: '#' at its start or after a blank.
std::string_view withoutComment(std::string_view line) {
  for (std::size_t at = 0; at < line.size(); ++at)
    if (line[at] == '#' && (at == 0 || kBlanks.find(line[at - 1]) != std::string_view::npos))
      return line.substr(0, at);
  return line;
}

// The next word of `rest`, which is left after it.
std::string_view nextWord(std::string_view& rest) {
  rest = trimmed(rest);
  std::size_t end = rest.find_first_of(kBlanks);
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return word;
}

std::optional<CallerAction> actionOf(std::string_view word) {
  const std::string low = lowered(word);
  if (low == "page") return CallerAction::Page;
  if (low == "ignore") return CallerAction::Ignore;
  if (low == "now") return CallerAction::Now;
  return std::nullopt;
}

std::string quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

}  // namespace

bool CallersList::matches(const Line& line, const CallerId& caller) const {
  switch (line.who) {
    case Who::Unknown:
      return !caller.saysWho();
    case Who::Private:
      return caller.withheld == Withheld::Private;
    case Who::OutOfArea:
      return caller.withheld == Withheld::OutOfArea;
    case Who::Number:
      return caller.withheld == Withheld::No && digitsOf(caller.number) == line.digits;
    case Who::Prefix:
      return caller.withheld == Withheld::No && digitsOf(caller.number).starts_with(line.digits);
  }
  return false;
}

std::optional<CallerRule> CallersList::decide(const CallerId& caller) const {
  for (const Line& line : lines_)
    if (matches(line, caller)) return line.rule;
  return std::nullopt;
}

// One line without its comment into `line`; the problem with it, or none. An empty `who` is a
// blank line.
std::optional<std::string> CallersList::parseLine(std::string_view rest, Line& line) {
  std::string_view who = nextWord(rest);
  std::string_view action = nextWord(rest);
  const std::string word = lowered(who);
  if (word == "private")
    line.who = Who::Private;
  else if (word == "out-of-area")
    line.who = Who::OutOfArea;
  else if (word == "unknown")
    line.who = Who::Unknown;
  else if ((line.digits = digitsOf(who)).empty())
    return quoted(who) + " is no number, prefix*, private, out-of-area or unknown";
  else
    line.who = who.back() == '*' ? Who::Prefix : Who::Number;
  std::optional<CallerAction> chosen = actionOf(action);
  if (!chosen)
    return (action.empty() ? "no action after " + quoted(who) : quoted(action) + " is no action") +
           "; the actions are page, ignore and now";
  line.rule = {*chosen, std::string(trimmed(rest))};
  return std::nullopt;
}

CallersListRead ParseCallersList(std::string_view bytes) {
  CallersListRead read;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view text = withoutComment(bytes.substr(at, end - at));
    at = end + 1;
    ++lineNumber;
    if (trimmed(text).empty()) continue;
    CallersList::Line line;
    if (std::optional<std::string> problem = CallersList::parseLine(text, line))
      read.problems.push_back(std::string(kFileName) + " line " + std::to_string(lineNumber) +
                              ": " + *problem);
    else
      read.list.lines_.push_back(std::move(line));
  }
  return read;
}

CallersListRead ReadCallersList(const ExePathParts& where) {
  const SettingsFolder folder(where);
  FolderFileRead file = folder.read(kFileName, kMostBytes);
  if (file.read) return ParseCallersList(file.bytes);
  CallersListRead read;
  if (!file.there) return read;
  if (!file.refusal.empty())
    read.problems.push_back(std::string(kFileName) + " refused (ignored): " + file.refusal);
  else
    read.problems.push_back(FileInFolder(where, kFileName) +
                            " cannot be read, or is no plain file");
  return read;
}

}  // namespace zonbel
