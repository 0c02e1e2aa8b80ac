// Ring counting, the countdown, the busy retry and the dial time-out.
#include <cstdio>

#include "components/TextHelpers.h"
#include "paging/Pager.h"

namespace zonbel {

void Pager::ApdModem1ModemRing() {
  WatchState& s = p_.state;
  std::int32_t trigger = NumberFromText(ReadFieldText(p_.RingsToTrigger.Text(), 2));
  ++s.RingCount;
  p_.ResetRinger.setEnabled(true);  // a running one keeps the rhythm of the burst's first ring
  p_.Panel1.setCaption(" " + std::to_string(s.RingCount) + " Ring(s) Detected");
  // Rings past the trigger fall through as well, so each one restarts the countdown in full. With
  // a trigger of 3, rings 3, 4 and 5 all zero the elapsed time, but only ring 3 is logged.
  if (s.RingCount < trigger) return;
  s.ElapsedSeconds = 0;
  s.WaitMinutes = NumberFromText(ReadFieldText(p_.Minutes.Text(), 2));
  p_.MinuteTimer.setEnabled(true);
  if (s.RingCount == trigger) p_.AddLogEntry("Countdown Initiated");
}

void Pager::ResetRingerTimer() {
  WatchState& s = p_.state;
  // An unchanged count means no ring came since the previous tick, so the burst is over; 3 then 4
  // keeps the timer running.
  if (s.LastRingCount == s.RingCount) {
    p_.ResetRinger.setEnabled(false);
    s.LastRingCount = 0;
    s.RingCount = 0;
    if (!s.CountdownShown) {
      p_.Panel1.setCaption("User Hung-Up Before Trigger");
      p_.AddLogEntry("User Hung-Up Before Trigger");
    }
  }
  s.LastRingCount = s.RingCount;
}

void Pager::MinuteTimerTimer() {
  WatchState& s = p_.state;
  // 32-bit arithmetic as the window's state has it; 64-bit here so no value can overflow.
  long long total = static_cast<long long>(s.WaitMinutes) * 60;
  // The strict comparison lets 00:00 be shown before dialling. With one minute, elapsed 0 to 60
  // shows 01:00 to 00:00, and the tick that finds 61 dials.
  if (total < s.ElapsedSeconds) {
    p_.MinuteTimer.setEnabled(false);
    s.ElapsedSeconds = 0;
    DialPager();
    p_.BitBtn3.Hide();
    return;
  }
  s.CountdownShown = true;
  p_.BitBtn3.Show();
  long long left = total - s.ElapsedSeconds;
  char text[64];
  std::snprintf(text, sizeof text, " Dialout To Pager In %02lld:%02lld", left / 60, left % 60);
  p_.Panel1.setCaption(text);
  ++s.ElapsedSeconds;
}

void Pager::BitBtn3Click() {
  p_.MinuteTimer.setEnabled(false);
  p_.state.ElapsedSeconds = 0;
  p_.AddLogEntry("Countdown Aborted");
  p_.Panel1.setCaption(" Waiting For A Call");
  p_.BitBtn3.Hide();
}

void Pager::ApdModem1ModemBusy() {
  p_.state.ElapsedSeconds = 0;
  // Makes DialPager skip the modem cancel. WaitMinutes is left alone, so the retry waits the same
  // full time.
  p_.state.BusyRetry = true;
  p_.MinuteTimer.setEnabled(true);
  p_.AddLogEntry("Busy, Reseting Timer");
}

void Pager::ApdModem1DialTimedOut() {
  p_.Panel1.setCaption(" Hanging Up");
  p_.ResetToAnswer.setEnabled(true);
  // Lets ResetRingerTimer report an early hang-up again for later bursts.
  p_.state.CountdownShown = false;
}

}  // namespace zonbel
