/*
 * When quiet, tells a failure text once and again only after kTellAgainAfter; otherwise passes
 * each one straight through. line() keeps the time of each telling in toldAt_, which tryEnded()
 * empties once the line is watched.
 */
#include "service/RepeatedFailure.h"

#include <algorithm>

namespace zonbel {

RepeatedFailure::RepeatedFailure(EventLoop& loop, Sink out, bool quiet,
                                 std::function<std::string()> device)
    : loop_(loop), out_(std::move(out)), quiet_(quiet), device_(std::move(device)) {}

void RepeatedFailure::line(std::string_view text) {
  if (!quiet_) {
    out_(Priority::Failure, text);
    return;
  }
  auto told = toldAt_.find(text);
  // A held-back repeat leaves the stored time alone, so steady repeats cannot put off the next
  // telling.
  if (told != toldAt_.end() && loop_.now() - told->second < kTellAgainAfter) return;
  if (told == toldAt_.end()) {
    // Making room before the insert keeps the map within kTextsKept; a forgotten text counts as
    // new.
    if (toldAt_.size() >= kTextsKept) forgetOldest();
    told = toldAt_.emplace(std::string(text), loop_.now()).first;
  }
  told->second = loop_.now();
  out_(Priority::Failure, text);
}

void RepeatedFailure::forgetOldest() {
  auto oldest = std::min_element(toldAt_.begin(), toldAt_.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
  toldAt_.erase(oldest);
}

void RepeatedFailure::tryEnded(bool watching) {
  if (!watching) {
    ++failedTries_;
    return;
  }
  // A first try that succeeds says nothing; after two failures the notice reads "after 2 failed
  // tries".
  if (quiet_ && failedTries_ > 0) {
    std::string device = device_ ? device_() : std::string();
    out_(Priority::Notice, (device.empty() ? "" : device + ": ") + "the port opened after " +
                               std::to_string(failedTries_) +
                               (failedTries_ == 1 ? " failed try" : " failed tries") +
                               "; the line is watched");
  }
  // Watched again: a failure that comes back is news.
  failedTries_ = 0;
  toldAt_.clear();
}

}  // namespace zonbel
