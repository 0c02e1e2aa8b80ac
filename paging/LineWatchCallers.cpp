// The callers list's word on a call: page after the countdown as always, ignore the call, or
// page at once. Caller ID comes before the first ring in most places and after it in North
// America, so a word that comes once the countdown runs applies then.
#include "paging/LineWatch.h"

namespace zonbel {

void LineWatch::callerReported(const CallerId& id) {
  caller_ = id;
  decide(id);
  if (rule_ && !rule_->name.empty()) caller_.name = rule_->name;  // the log's and the events'
  report(EventKind::Caller, "Caller " + caller_.text());
  applyLateDecision();
}

void LineWatch::decide(const CallerId& caller) {
  decided_ = true;
  decidedAt_ = loop_.now();
  rule_.reset();
  if (callers_ && !callers_->empty()) rule_ = callers_->decide(caller);
}

void LineWatch::applyLateDecision() {
  CallerAction action = rule_ ? rule_->action : CallerAction::Page;
  bool pastTrigger = triggered_ || IsCountingDown(s_.phase);
  if (!pastTrigger) {
    if (action == CallerAction::Ignore) ignoreCall();
    return;  // the trigger ring acts on the word
  }
  switch (action) {
    case CallerAction::Ignore:
      if (IsCountingDown(s_.phase)) ignoreCall();
      return;
    case CallerAction::Now:
      if (IsCountingDown(s_.phase) || ignoring_) pageAtOnce();
      return;
    case CallerAction::Page:
      // The trigger ring went by as a call without caller ID that the list ignores.
      if (ignoring_) {
        ignoring_ = false;
        startCountdown(true);
      }
      return;
  }
}

void LineWatch::forgetStaleDecision() {
  // A report comes a few seconds before the first ring or after it; one older than that
  // belonged to a call that never rang, and must not decide this one.
  if (!decided_ || loop_.now() - decidedAt_ <= kReportBeforeRing) return;
  decided_ = false;
  rule_.reset();
  ignoring_ = false;
}

void LineWatch::ignoreCall() {
  if (ignoring_) return;
  ignoring_ = true;
  bool countingDown = IsCountingDown(s_.phase);
  report(EventKind::Ignored, "Caller Ignored: " + shownCaller());
  if (countingDown) {
    endCountdown();
    view_.showAbortButton(false);
    view_.showStatus(IsModemAway(s_.phase) ? lostText() : " Waiting For A Call");
  }
  endCall();
}

void LineWatch::pageAtOnce() {
  if (IsCountingDown(s_.phase)) endCountdown();
  view_.showAbortButton(false);
  report(EventKind::PageNow, "Paging At Once: " + shownCaller());
  // The modem reports no rings while it dials: this burst is over, as after a countdown's dial.
  endBurst();
  pageNow();
}

std::string LineWatch::shownCaller() const {
  if (!caller_.name.empty()) return caller_.name;
  if (!caller_.number.empty()) return caller_.number;
  if (rule_ && !rule_->name.empty()) return rule_->name;
  return "Unknown";
}

}  // namespace zonbel
