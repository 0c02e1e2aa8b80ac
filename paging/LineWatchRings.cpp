// Ring counting, the countdown, the busy retry and the dial time-out.
#include <cstdio>

#include "paging/LineWatch.h"

namespace zonbel {

void LineWatch::ring() {
  std::int32_t trigger = fieldNumber(WatchField::RingsToTrigger);
  ++s_.RingCount;
  ResetRinger.setEnabled(true);  // a running one keeps the rhythm of the burst's first ring
  view_.showStatus(" " + std::to_string(s_.RingCount) + " Ring(s) Detected");
  if (s_.RingCount < trigger) return;
  s_.ElapsedSeconds = 0;
  s_.WaitMinutes = fieldNumber(WatchField::Minutes);
  MinuteTimer.setEnabled(true);
  if (s_.phase == WatchPhase::WaitingForCall) s_.phase = WatchPhase::CountingDown;
  if (s_.RingCount == trigger) view_.addLogLine("Countdown Initiated");
}

void LineWatch::ringBurstCheck() {
  if (s_.LastRingCount == s_.RingCount) {
    ResetRinger.setEnabled(false);
    s_.LastRingCount = 0;
    s_.RingCount = 0;
    if (!s_.CountdownShown) {
      view_.showStatus("User Hung-Up Before Trigger");
      view_.addLogLine("User Hung-Up Before Trigger");
      view_.callOver();
    }
  }
  s_.LastRingCount = s_.RingCount;
}

void LineWatch::countdownTick() {
  // 32-bit arithmetic as the state has it; 64-bit here so no value can overflow.
  long long total = static_cast<long long>(s_.WaitMinutes) * 60;
  if (total < s_.ElapsedSeconds) {
    MinuteTimer.setEnabled(false);
    s_.ElapsedSeconds = 0;
    pageNow();
    view_.showAbortButton(false);
    return;
  }
  s_.CountdownShown = true;
  view_.showAbortButton(true);
  long long left = total - s_.ElapsedSeconds;
  ++s_.ElapsedSeconds;
  // While the modem is away the status line keeps saying so: the page cannot go out yet.
  if (s_.phase == WatchPhase::ModemAway) return;
  char text[64];
  std::snprintf(text, sizeof text, " Dialout To Pager In %02lld:%02lld", left / 60, left % 60);
  view_.showStatus(text);
}

void LineWatch::abort() {
  MinuteTimer.setEnabled(false);
  s_.ElapsedSeconds = 0;
  view_.addLogLine("Countdown Aborted");
  view_.callOver();
  // Nothing watches the line while the modem is away; the status line must not say it does.
  view_.showStatus(s_.phase == WatchPhase::ModemAway ? lostText() : " Waiting For A Call");
  view_.showAbortButton(false);
  if (s_.phase == WatchPhase::CountingDown) s_.phase = WatchPhase::WaitingForCall;
}

void LineWatch::busy() { retryAfter("Busy, Reseting Timer"); }

void LineWatch::dialTimedOut() {
  hangUp();
  view_.callOver();
}

void LineWatch::hangUp() {
  view_.showStatus(" Hanging Up");
  ResetToAnswer.setEnabled(true);
  s_.CountdownShown = false;
  s_.phase = WatchPhase::HangingUp;
}

void LineWatch::retryAfter(const std::string& logLine) {
  s_.ElapsedSeconds = 0;
  s_.BusyRetry = true;
  MinuteTimer.setEnabled(true);
  view_.addLogLine(logLine);
  s_.phase = WatchPhase::CountingDown;
}

}  // namespace zonbel
