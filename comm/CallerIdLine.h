#pragma once
// One line of a caller-ID report, as a modem with caller ID on sends it around the rings:
// "NMBR=2220002222", "NAME = Modem B", "DATE=1222". Only lines that begin with a known key
// are such lines; no reply of the modem's occurs in any key, so the start of a line that may
// still become one can be held back from the reply search without delaying a reply.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zonbel {

struct CallerIdLine {
  std::string key;    // upper case: "NMBR"
  std::string value;  // as sent, without the spaces around it
};

// The keys modems send: the four that say who called and when, and the others that some
// modems (iaxmodem among them) add, which are known only so that they stay out of the
// reply search.
std::span<const std::string_view> CallerIdKeys();

// What the start of a line (no line break in it) is so far.
enum class CallerIdHead {
  Partial,   // could still become a caller-ID line: "NM", "NMBR", "NMBR "
  Complete,  // a known key, spaces, "=": a caller-ID line, whatever follows
  NotOne,    // can no longer become one
};
CallerIdHead ClassifyCallerIdHead(std::string_view lineStart);

// The key and value of a whole line (without its line break), when it is a caller-ID line.
std::optional<CallerIdLine> ParseCallerIdLine(std::string_view line);

}  // namespace zonbel
