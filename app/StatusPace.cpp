/*
 * Compares each status text with the last one let out.
 */
#include "app/StatusPace.h"

namespace zonbel {

namespace {
bool IsCountdown(const std::string& text) { return text.rfind(" Dialout To Pager In ", 0) == 0; }
}  // namespace

bool StatusPace::passes(const std::string& text, Millis now) {
  if (text == last_) return false;
  bool countdown = IsCountdown(text);
  // A withheld text changes no state, so the minute counts from the countdown text that last went
  // out.
  if (countdown && countdownTold_ && now - countdownToldAt_ < kCountdownStatusEvery) return false;
  countdownTold_ = countdown;
  if (countdown) countdownToldAt_ = now;
  last_ = text;
  return true;
}

}  // namespace zonbel
