#pragma once
// callers.conf: what to do with a call by who makes it. One caller a line, `#` comments:
//     5551230000  ignore  Sales Robot
//     555999*     now     Mum
//     private     ignore
// a number (its digits), a prefix ending in `*`, or `private`, `out-of-area`, `unknown`; then
// `page`, `ignore` or `now`; then the name to use for that caller, if any.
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
};

class CallersList {
 public:
  // The first rule that matches; none when no line does (page as always).
  // `caller` empty (CallerId{} with !saysWho()) matches `unknown`.
  std::optional<CallerRule> decide(const CallerId& caller) const;
  bool empty() const { return lines_.empty(); }

  struct Line {
    std::string who;  // digits, digits + "*", "private", "out-of-area" or "unknown"
    CallerRule rule;
  };
  void add(Line line) { lines_.push_back(std::move(line)); }

 private:
  std::vector<Line> lines_;
};

struct CallersListRead {
  CallersList list;
  std::vector<std::string> problems;
};

CallersListRead ParseCallersList(std::string_view bytes);
// From the settings folder; a missing file is an empty list without problems.
CallersListRead ReadCallersList(const ExePathParts& folder);

}  // namespace zonbel
