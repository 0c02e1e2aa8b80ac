/*
 * Turns the text of callers.conf into an ordered list of rules and picks the one for a call.
 * Parsing works on bytes alone, apart from the file reading, and a line it cannot use is reported
 * by its number and skipped while the others still count. The first match wins, so a narrow rule
 * must stand above a broader one.
 */
#include "settings/CallersList.h"

#include <fstream>
#include <sstream>

namespace zonbel {

namespace {

std::string Digits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

bool Matches(const std::string& who, const CallerId& caller) {
  if (who == "unknown") return !caller.saysWho();
  if (who == "private") return caller.withheld == Withheld::Private;
  if (who == "out-of-area") return caller.withheld == Withheld::OutOfArea;
  // A withheld call can match only by the words above, never by digits.
  if (caller.withheld != Withheld::No) return false;
  std::string number = Digits(caller.number);
  if (number.empty()) return false;
  // With "555999*" the star is cut off and 5559991234 matches by its first six digits.
  if (!who.empty() && who.back() == '*') return number.starts_with(who.substr(0, who.size() - 1));
  return number == who;
}

std::optional<CallerAction> ActionOf(const std::string& word) {
  if (word == "page") return CallerAction::Page;
  if (word == "ignore") return CallerAction::Ignore;
  if (word == "now") return CallerAction::Now;
  return std::nullopt;
}

}  // namespace

std::optional<CallerRule> CallersList::decide(const CallerId& caller) const {
  for (const Line& line : lines_)
    if (Matches(line.who, caller)) return line.rule;
  return std::nullopt;
}

CallersListRead ParseCallersList(std::string_view bytes) {
  CallersListRead read;
  std::istringstream in{std::string(bytes)};
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    // Cut before the words are split, so a `#` inside a name ends the name there.
    if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::string who, action;
    if (!(words >> who)) continue;
    words >> action;
    std::optional<CallerAction> act = ActionOf(action);
    bool named = who == "private" || who == "out-of-area" || who == "unknown";
    std::string digits = Digits(who);
    // A missing action leaves an empty word, which ActionOf refuses like an unknown one.
    if (!act || (!named && digits.empty())) {
      read.problems.push_back("callers.conf line " + std::to_string(number) + ": not understood");
      continue;
    }
    std::string name;
    std::getline(words, name);
    name.erase(0, name.find_first_not_of(" \t"));
    // Also drops the carriage return of a CRLF file. For an empty name npos + 1 wraps to 0, which
    // erases nothing.
    name.erase(name.find_last_not_of(" \t\r") + 1);
    // "555-999*" is stored as "555999*", since Matches compares with the caller's bare digits.
    read.list.add({named ? who : digits + (who.back() == '*' ? "*" : ""), {*act, name}});
  }
  return read;
}

CallersListRead ReadCallersList(const ExePathParts& folder) {
  std::ifstream file(folder.drive + folder.directory + "callers.conf", std::ios::binary);
  if (!file) return {};
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return ParseCallersList(bytes.str());
}

}  // namespace zonbel
