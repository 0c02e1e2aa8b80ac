#pragma once
// Watching the line and paging, as a state machine of its own: entering and leaving watch
// mode, ring counting, the countdown, the page dial, the retry after a busy line or a missing
// dial tone, the re-arm after every other end of a dial, and a lost or silent modem brought
// back by itself. The callers list decides what a call's caller gets: a page after the
// countdown, none, or a page at once. It owns the serial port, the modem and its timers,
// handles all of their events, and reaches the window only through a WatchView.
#include <memory>
#include <optional>
#include <string>

#include "calllog/EventKind.h"
#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "comm/CallerId.h"
#include "comm/SerialLine.h"
#include "components/EventLoop.h"
#include "components/TTimer.h"
#include "paging/WatchEvent.h"
#include "paging/WatchState.h"
#include "paging/WatchView.h"
#include "settings/CallersList.h"

namespace zonbel {

class LineWatch {
 public:
  LineWatch(EventLoop& loop, SerialLine& line, WatchView& view);

  const WatchState& state() const { return s_; }
  WatchPhase phase() const { return s_.phase; }
  bool watching() const { return IsWatching(s_.phase); }

  // Commands.
  void clearFlags();  // start-up: not watching, no busy retry, no countdown shown
  void start();       // enter watch mode (the OK command, and every page)
  void stop();        // leave watch mode (Setup)
  void pageNow();     // compose the page and dial it
  void abort();       // the Abort Countdown button
  // The modem told who calls (the caller-ID report of the call now ringing).
  void callerReported(const CallerId& id);
  // What to do with a call by who makes it, from the next decision on; none: page them all.
  void setCallers(std::shared_ptr<const CallersList> callers) { callers_ = std::move(callers); }

  // An event of the call now being handled: with its caller and its rings so far.
  WatchEvent eventOf(EventKind kind, std::string text) const;
  // The caller of the call now being handled; empty when none is known.
  const CallerId& caller() const { return caller_; }
  // When the running countdown ends and the page is dialled, on the loop's clock; none while
  // no countdown runs.
  std::optional<Millis> pageDueAt() const;
  // The modem is lost, or the port would not open at the last start.
  bool inTrouble() const { return trouble_; }

  // The parts the window shows under its own names. The window sets only what it adds to
  // the modem (caller ID, the init command and its report).
  TTimer& countdownTimer() { return countdown_; }
  TTimer& burstEndTimer() { return burstEnd_; }
  TTimer& rearmTimer() { return rearm_; }
  ApdComPort& port() { return port_; }
  ApdModem& modem() { return modem_; }

 private:
  // Ring answering armed only to report rings. An answer count, even a high one, is reached
  // by a call that rings long enough or by calls in a row, and the answered call would take
  // the modem off the line: the page could not go out.
  static constexpr int kArmRings = ApdModem::kReportRingsOnly;

  void wireEvents();
  void report(EventKind kind, const std::string& text);
  void endCall();  // the call has nothing more to come: its caller and rings are forgotten
  void setTrouble(bool inTrouble);
  // The callers list's word on this call, applied where the call stands.
  void decide(const CallerId& caller);
  void applyLateDecision();
  void forgetStaleDecision();  // at a burst's first ring
  void ignoreCall();
  void pageAtOnce();
  void startCountdown(bool logged);  // from the Minutes field; "Countdown Initiated" when logged
  void endBurst();  // the rings of this burst are over: counted afresh from the next
  std::string shownCaller() const;
  // Events of the timers and the modem.
  void ring();
  void busy();
  void dialTimedOut();
  void dialEnded(DialResult result);
  void modemLost();
  void countdownTick();
  void ringBurstCheck();
  void rearmTick();
  void reopenTick();
  void checkTick();

  std::int32_t fieldNumber(WatchField field) const;
  void armRingReporting(WatchPhase during);
  void restartCountdown();  // from the full time
  void catchUpWithTheClock();
  // The countdown stops, and the phase goes back to the one it was counted down from.
  void endCountdown();
  void countdownEnded();
  void retryAfter(EventKind kind, const std::string& logLine);
  void hangUp();  // " Hanging Up"; ring reporting is armed again a second later
  void hangUpAfter(EventKind kind, const std::string& logLine);
  bool bringModemBack();
  void modemBack();
  void holdPage();
  std::string lostText() const;

  EventLoop& loop_;
  WatchView& view_;
  TTimer countdown_;  // 1 s: the countdown's tick
  TTimer burstEnd_;   // 5 s: notices the end of a burst of rings
  TTimer rearm_;      // 1 s, once: the re-arm after a dial
  TTimer reopen_;     // 5 s while the modem is away: the next try to bring it back
  TTimer check_;      // 10 min while watching: does the armed modem still answer?
  ApdComPort port_;
  ApdModem modem_;  // after the port it is bound to
  WatchState s_;
  // When the running countdown's first tick (ElapsedSeconds 0) came or is due; unknown
  // until that tick when a ring restarted a countdown that was running.
  std::optional<Millis> firstTickAt_;
  std::shared_ptr<const CallersList> callers_;
  CallerId caller_;                 // of the call now being handled, with the callers list's name
  std::optional<CallerRule> rule_;  // the list's word on this call, once decided
  bool decided_ = false;
  Millis decidedAt_{0};
  static constexpr Millis kReportBeforeRing{10000};
  bool triggered_ = false;  // this burst reached the trigger ring
  bool ignoring_ = false;   // this burst's rings are counted but start nothing
  int callRings_ = 0;       // its rings so far
  bool trouble_ = false;
};

}  // namespace zonbel
