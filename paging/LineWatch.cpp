// Entering and leaving watch mode, and the re-arm after a dial.
#include "paging/LineWatch.h"

#include <exception>

#include "components/TextHelpers.h"

namespace zonbel {

LineWatch::LineWatch(EventLoop& loop, SerialLine& line, WatchView& view)
    : loop_(loop),
      view_(view),
      countdown_(loop, "MinuteTimer", 1000, false),
      burstEnd_(loop, "ResetRinger", 5000, false),
      rearm_(loop, "ResetToAnswer", 1000, false),
      reopen_(loop, "ReopenPort", 5000, false),
      check_(loop, "CheckModem", 600000, false),
      port_(line),
      modem_(loop, port_) {
  wireEvents();
}

void LineWatch::wireEvents() {
  countdown_.setOnTimer([this] { countdownTick(); });
  burstEnd_.setOnTimer([this] { ringBurstCheck(); });
  rearm_.setOnTimer([this] { rearmTick(); });
  reopen_.setOnTimer([this] { reopenTick(); });
  check_.setOnTimer([this] { checkTick(); });
  modem_.OnModemRing = [this] { ring(); };
  modem_.OnModemBusy = [this] { busy(); };
  modem_.OnDialTimedOut = [this] { dialTimedOut(); };
  modem_.OnDialEnded = [this](DialResult result) { dialEnded(result); };
  modem_.OnModemLost = [this] { modemLost(); };
}

std::int32_t LineWatch::fieldNumber(WatchField field) const {
  return NumberFromText(ReadFieldText(view_.fieldText(field), 2));
}

void LineWatch::clearFlags() {
  s_.phase = WatchPhase::Setup;
  s_.BusyRetry = false;
  s_.CountdownShown = false;
}

void LineWatch::start() {
  if (watching()) return;
  port_.setComNumber(fieldNumber(WatchField::WhichCom));
  try {
    port_.setOpen(true);
  } catch (const std::exception&) {
    setTrouble(true);
    view_.messageBox("Bummer, You Must Have Picked A Wrong Port...", "Bummer!");
    port_.setOpen(false);
    throw;
  }
  view_.showSettingsControls(false);
  modem_.ModemStart();
  armRingReporting(WatchPhase::Starting);
  s_.RingCount = 0;
  s_.LastRingCount = 0;
  if (!modem_.ArmingReplied()) {
    // Nothing answered the first "AT": no modem there, or one switched off. Left armed, it
    // would go unnoticed until the regular check; it is a lost modem from the start, and the
    // status line never says the line is watched.
    port_.setOpen(false);
    modemLost();
    return;
  }
  setTrouble(false);
  view_.showStatus(" Waiting For A Call");
  check_.setEnabled(true);
}

void LineWatch::stop() {
  endCall();
  setTrouble(false);
  if (!watching()) return;
  countdown_.setEnabled(false);
  s_.ElapsedSeconds = 0;
  // A re-arm still pending from a dial time-out would open the port again behind the user's
  // back and leave the modem armed in setup mode, so that the next OK failed: drop it.
  rearm_.setEnabled(false);
  reopen_.setEnabled(false);
  check_.setEnabled(false);
  port_.setOpen(false);
  modem_.ModemStop();
  s_.RingCount = 0;
  s_.LastRingCount = 0;
  ignoring_ = false;
  triggered_ = false;
  view_.ringsEnded();
  s_.phase = WatchPhase::Setup;
}

WatchEvent LineWatch::eventOf(EventKind kind, std::string text) const {
  return {kind, std::move(text), caller_, callRings_};
}

void LineWatch::report(EventKind kind, const std::string& text) {
  view_.report(eventOf(kind, text));
}

void LineWatch::endCall() {
  view_.callOver();
  caller_ = {};
  callRings_ = 0;
  rule_.reset();
  decided_ = false;
}

void LineWatch::setTrouble(bool inTrouble) {
  if (inTrouble == trouble_) return;
  trouble_ = inTrouble;
  view_.troubleChanged(inTrouble);
}

void LineWatch::rearmTick() {
  rearm_.setEnabled(false);
  armRingReporting(WatchPhase::Arming);
  view_.showStatus(" Waiting For A Call");
}

void LineWatch::armRingReporting(WatchPhase during) {
  s_.phase = during;
  modem_.ModemArmAnswer(kArmRings);
  // Whatever happened during the wait for the reply (the port went away) has its own phase.
  if (s_.phase == during) s_.phase = WatchPhase::WaitingForCall;
}

}  // namespace zonbel
