#pragma once
// callers.conf, beside ZONBEL.CFG: what to do with a call, by who calls. One caller a line,
// the first line that matches wins; '#' starts a comment, blank lines are ignored:
//
//   5551230000  ignore  Sales Robot
//   555999*     now     Mum
//   private     ignore
//
// The first word is a number (only its digits count: 555-123-0000 is 5551230000), a prefix of
// one ending in '*', or "private", "out-of-area" or "unknown" (no caller ID at all). The second
// is the action: "page" (as without the file), "ignore" or "now". The rest of the line, if
// any, is the name to use for that caller.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/CallerId.h"
#include "settings/ConfigPath.h"

namespace zonbel {

enum class CallerAction { Page, Ignore, Now };

struct CallerRule {
  CallerAction action = CallerAction::Page;
  std::string name;
  bool operator==(const CallerRule&) const = default;
};

struct CallersListRead;

class CallersList {
 public:
  // The first rule that matches; none when no line does (page as always).
  // `caller` empty (CallerId{} with !saysWho()) matches `unknown`.
  std::optional<CallerRule> decide(const CallerId& caller) const;
  bool empty() const { return lines_.empty(); }

 private:
  friend CallersListRead ParseCallersList(std::string_view bytes);

  enum class Who { Number, Prefix, Private, OutOfArea, Unknown };
  struct Line {
    Who who = Who::Number;
    std::string digits;  // of a number or a prefix
    CallerRule rule;
  };
  static std::optional<std::string> parseLine(std::string_view text, Line& line);
  bool matches(const Line& line, const CallerId& caller) const;

  std::vector<Line> lines_;
};

struct CallersListRead {
  CallersList list;
  std::vector<std::string> problems;  // "callers.conf line 3: ...", once each
};

// Every line that makes sense; each one that does not is told in `problems` and skipped.
CallersListRead ParseCallersList(std::string_view bytes);

// From the settings folder, under the same trust rule as zonbel.ini; a missing file
// is an empty list without problems, a refused one an empty list with its refusal.
CallersListRead ReadCallersList(const ExePathParts& folder);

}  // namespace zonbel
