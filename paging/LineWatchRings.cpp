// Ring counting, the countdown, the busy retry and the dial time-out.
#include <cstdio>

#include "paging/LineWatch.h"

namespace zonbel {

void LineWatch::ring() {
  std::int32_t trigger = fieldNumber(WatchField::RingsToTrigger);
  ++s_.RingCount;
  if (s_.RingCount == 1) forgetStaleDecision();
  callRings_ = s_.RingCount;
  report(EventKind::Ring, std::to_string(s_.RingCount) + " Ring(s) Detected");
  burstEnd_.setEnabled(true);  // a running one keeps the rhythm of the burst's first ring
  view_.showStatus(" " + std::to_string(s_.RingCount) + " Ring(s) Detected");
  if (ignoring_ || s_.RingCount < trigger) return;
  if (s_.RingCount == trigger) {
    triggered_ = true;
    // No caller report came before the trigger: the list's word on a call without caller ID.
    if (!decided_) decide(CallerId{});
    CallerAction action = rule_ ? rule_->action : CallerAction::Page;
    if (action == CallerAction::Ignore) {
      ignoreCall();
      return;
    }
    if (action == CallerAction::Now) {
      pageAtOnce();
      return;
    }
  }
  startCountdown(s_.RingCount == trigger);
}

void LineWatch::startCountdown(bool logged) {
  s_.WaitMinutes = fieldNumber(WatchField::Minutes);
  restartCountdown();
  if (logged) report(EventKind::Countdown, "Countdown Initiated");
}

void LineWatch::ringBurstCheck() {
  if (s_.LastRingCount == s_.RingCount) {
    bool ignored = ignoring_;
    endBurst();
    if (ignored) {
      // Its call was over at the list's word; the line waits for the next.
      if (s_.phase == WatchPhase::WaitingForCall) view_.showStatus(" Waiting For A Call");
    } else if (!s_.CountdownShown) {
      view_.showStatus("User Hung-Up Before Trigger");
      report(EventKind::HungUp, "User Hung-Up Before Trigger");
      endCall();
    }
  }
  s_.LastRingCount = s_.RingCount;
}

void LineWatch::endBurst() {
  burstEnd_.setEnabled(false);
  s_.LastRingCount = 0;
  s_.RingCount = 0;
  ignoring_ = false;
  triggered_ = false;
  view_.ringsEnded();
}

void LineWatch::restartCountdown() {
  s_.ElapsedSeconds = 0;
  // A running timer keeps its rhythm: its next tick, whenever it comes, is the new first one.
  firstTickAt_.reset();
  if (!countdown_.Enabled()) firstTickAt_ = loop_.now() + std::chrono::seconds(1);
  countdown_.setEnabled(true);
  s_.phase = WatchPhase::CountingDown;  // rings and retries come only with the modem there
}

void LineWatch::catchUpWithTheClock() {
  // The countdown ends at a moment on the clock, not after a number of ticks: ticks that
  // never came (the program was stopped, the machine slept) count all the same.
  Millis now = loop_.now();
  if (!firstTickAt_) firstTickAt_ = now;
  auto passed = (now - *firstTickAt_ + std::chrono::milliseconds(500)) / std::chrono::seconds(1);
  if (passed > s_.ElapsedSeconds) s_.ElapsedSeconds = static_cast<std::int32_t>(passed);
}

void LineWatch::countdownTick() {
  catchUpWithTheClock();
  // 32-bit arithmetic as the state has it; 64-bit here so no value can overflow.
  long long total = static_cast<long long>(s_.WaitMinutes) * 60;
  if (total < s_.ElapsedSeconds) {
    countdownEnded();
    return;
  }
  s_.CountdownShown = true;
  view_.showAbortButton(true);
  long long left = total - s_.ElapsedSeconds;
  ++s_.ElapsedSeconds;
  // While the modem is away the status line keeps saying so: the page cannot go out yet.
  if (IsModemAway(s_.phase)) return;
  char text[64];
  std::snprintf(text, sizeof text, " Dialout To Pager In %02lld:%02lld", left / 60, left % 60);
  view_.showStatus(text);
}

void LineWatch::endCountdown() {
  countdown_.setEnabled(false);
  s_.ElapsedSeconds = 0;
  if (s_.phase == WatchPhase::CountingDown) s_.phase = WatchPhase::WaitingForCall;
  if (s_.phase == WatchPhase::AwayCountingDown) s_.phase = WatchPhase::ModemAway;
}

void LineWatch::countdownEnded() {
  endCountdown();
  pageNow();
  view_.showAbortButton(false);
}

void LineWatch::abort() {
  endCountdown();
  report(EventKind::Aborted, "Countdown Aborted");
  endCall();
  // Nothing watches the line while the modem is away; the status line must not say it does.
  view_.showStatus(IsModemAway(s_.phase) ? lostText() : " Waiting For A Call");
  view_.showAbortButton(false);
}

void LineWatch::busy() { retryAfter(EventKind::Busy, "Busy, Reseting Timer"); }

void LineWatch::dialTimedOut() {
  hangUp();
  endCall();
}

void LineWatch::hangUp() {
  view_.showStatus(" Hanging Up");
  rearm_.setEnabled(true);
  s_.CountdownShown = false;
  s_.phase = WatchPhase::HangingUp;
}

void LineWatch::retryAfter(EventKind kind, const std::string& logLine) {
  s_.BusyRetry = true;
  restartCountdown();
  report(kind, logLine);
}

std::optional<Millis> LineWatch::pageDueAt() const {
  if (!IsCountingDown(s_.phase)) return std::nullopt;
  // The page goes out at the tick after the one that shows 00:00. A restarted countdown's
  // first tick is the running timer's next one, within a second.
  Millis firstTick = firstTickAt_ ? *firstTickAt_ : loop_.now() + std::chrono::seconds(1);
  return firstTick + std::chrono::seconds(static_cast<long long>(s_.WaitMinutes) * 60 + 1);
}

}  // namespace zonbel
