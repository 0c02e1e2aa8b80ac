/*
 * Collects upper-cased input in one buffer and searches it for several replies at once; each match
 * uses up the buffer through its end, so repeated next() calls yield successive replies.
 */
#include "comm/ReplyMatcher.h"

#include <algorithm>

#include "components/TextHelpers.h"

namespace zonbel {

namespace {

// Replies match in any letter case: both sides are compared in upper case.
std::string Upper(std::string_view text) { return AsciiUpper(std::string(text)); }

}  // namespace

void ReplyMatcher::lookFor(std::vector<std::string_view> replies) {
  data_.clear();
  switchTo(std::move(replies));
}

void ReplyMatcher::switchTo(std::vector<std::string_view> replies) {
  // Only views are kept, and next() returns them, so the caller's text must outlive the search.
  replies_ = std::move(replies);
  upperReplies_.clear();
  for (std::string_view reply : replies_) upperReplies_.push_back(Upper(reply));
  if (replies_.empty()) data_.clear();
}

void ReplyMatcher::add(std::string_view data) {
  if (replies_.empty()) return;
  data_ += Upper(data);
}

std::optional<std::string_view> ReplyMatcher::next() {
  std::size_t bestAt = std::string::npos;
  std::size_t best = 0;
  for (std::size_t i = 0; i < upperReplies_.size(); ++i) {
    std::size_t at = data_.find(upperReplies_[i]);
    // Strictly less: of two replies starting at the same place, the one listed first wins.
    if (at < bestAt) {
      bestAt = at;
      best = i;
    }
  }
  if (bestAt == std::string::npos) {
    // If the longest reply has 7 characters, the last 6 stay, enough to complete one split across
    // reads.
    if (data_.size() > keptAtMost()) data_.erase(0, data_.size() - keptAtMost());
    return std::nullopt;
  }
  data_.erase(0, bestAt + upperReplies_[best].size());
  return replies_[best];
}

std::size_t ReplyMatcher::keptAtMost() const {
  std::size_t longest = 0;
  for (const std::string& reply : upperReplies_) longest = std::max(longest, reply.size());
  // Without the zero case, the unsigned subtraction would wrap.
  return longest == 0 ? 0 : longest - 1;
}

}  // namespace zonbel
