/*
 * Holds back a try's failure lines until tryEnded decides whether they are news; with quiet off,
 * line passes each one on directly.
 */
#include "app/RepeatedFailure.h"

namespace zonbel {

RepeatedFailure::RepeatedFailure(EventLoop& loop, Sink out, bool quiet,
                                 std::function<std::string()> device)
    : loop_(loop), out_(std::move(out)), quiet_(quiet), device_(std::move(device)) {}

void RepeatedFailure::tryBegins() {
  inTry_ = quiet_;
  lines_.clear();
}

void RepeatedFailure::line(std::string_view text) {
  if (inTry_)
    lines_.emplace_back(text);
  else
    out_(Priority::Failure, text);
}

void RepeatedFailure::tryEnded(bool watching) {
  if (!inTry_) return;
  inTry_ = false;
  if (watching) {
    tell(lines_);
    if (failedTries_ > 0) {
      std::string device = device_ ? device_() : std::string();
      out_(Priority::Notice, (device.empty() ? "" : device + ": ") + "the port opened after " +
                                 std::to_string(failedTries_) +
                                 (failedTries_ == 1 ? " failed try" : " failed tries") +
                                 "; the line is watched");
    }
    failedTries_ = 0;
    // Forgetting the told failure lets the same one be told at once if it returns after a success.
    told_.clear();
    return;
  }
  ++failedTries_;
  // A failure told at 0 s is dropped at 3570 s and told again at 3600 s; a change in any line is
  // told at once.
  bool same = lines_ == told_ && loop_.now() - toldAt_ < kTellAgainAfter;
  if (same || lines_.empty()) return;
  tell(lines_);
  told_ = lines_;
  toldAt_ = loop_.now();
}

void RepeatedFailure::tell(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) out_(Priority::Failure, l);
}

}  // namespace zonbel
