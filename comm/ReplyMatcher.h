#pragma once
// Finds the modem's replies in what it sends back: in any letter case, across the boundaries
// of the reads, and only in the data received since the search began. It keeps no more than
// the longest reply it looks for needs, whatever the modem sends.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zonbel {

class ReplyMatcher {
 public:
  // Looks for `replies` in data added from now on; what came before is forgotten.
  void lookFor(std::vector<std::string_view> replies);
  // Looks for `replies` in what is left after the last reply found, and in data added later.
  void switchTo(std::vector<std::string_view> replies);
  void add(std::string_view data);
  // The earliest wanted reply in the data held; the data up to its end is used up. When there
  // is none, only a tail too short to hold a whole reply is kept.
  std::optional<std::string_view> next();

  std::size_t held() const { return data_.size(); }
  // The most `held()` can be after next() has found nothing.
  std::size_t keptAtMost() const;

 private:
  std::vector<std::string_view> replies_;
  std::vector<std::string> upperReplies_;
  std::string data_;  // upper-cased
};

}  // namespace zonbel
