// A modem that went away (port lost, or silent at a check) is brought back by itself: the
// port is opened again every 5 s, resolving the COMn link afresh each time, while a countdown
// runs on and a page that falls due meanwhile, or a dial the loss cut off, waits for the modem.
#include <exception>

#include "paging/LineWatch.h"

namespace zonbel {

std::string LineWatch::lostText() const {
  return " Modem Lost On COM" + std::to_string(port_.ComNumber());
}

void LineWatch::modemLost() {
  if (s_.phase == WatchPhase::Setup) return;
  reopen_.setEnabled(true);
  if (IsModemAway(s_.phase)) return;  // lost again while being brought back
  // A dial cut off by the loss may not have reached the pager: a page twice beats none.
  bool dialCutOff = s_.phase == WatchPhase::Dialling;
  // Lost while watching started: the settings are hidden already, so watch mode it is.
  s_.phase = IsCountingDown(s_.phase) ? WatchPhase::AwayCountingDown : WatchPhase::ModemAway;
  // A pending re-arm would open the port on its own; the retries do that now.
  rearm_.setEnabled(false);
  check_.setEnabled(false);
  setTrouble(true);
  view_.showStatus(lostText());
  report(EventKind::ModemLost, lostText().substr(1));
  if (dialCutOff) holdPage();
}

void LineWatch::reopenTick() {
  reopen_.setEnabled(false);
  if (!IsModemAway(s_.phase)) return;
  if (bringModemBack())
    modemBack();
  else
    reopen_.setEnabled(true);
}

bool LineWatch::bringModemBack() {
  try {
    port_.setOpen(true);
  } catch (const std::exception&) {
    return false;  // still gone; the loss has been shown once already
  }
  modem_.ModemStart();
  // Only a whole "OK" or "ERROR" counts: garbage from a modem half back, or from something
  // else on the port, must not pass for it.
  modem_.ModemArmAnswer(kArmRings, ArmingReply::WholeLine);
  if (modem_.ArmingReplied()) return true;
  // The port is there but the modem behind it says nothing sound (still switched off).
  port_.setOpen(false);
  return false;
}

void LineWatch::modemBack() {
  // Armed again: the next dial must cancel ring answering, whatever came before the loss.
  s_.BusyRetry = false;
  setTrouble(false);
  report(EventKind::ModemBack, "Modem Back On COM" + std::to_string(port_.ComNumber()));
  check_.setEnabled(true);
  if (s_.phase == WatchPhase::AwayCountingDown) {
    s_.phase = WatchPhase::CountingDown;  // its next tick shows the time left
    return;
  }
  bool pageHeld = s_.phase == WatchPhase::PageHeld;
  s_.phase = WatchPhase::WaitingForCall;
  view_.showStatus(" Waiting For A Call");
  if (pageHeld) pageNow();
}

void LineWatch::holdPage() {
  s_.phase = WatchPhase::PageHeld;
  view_.showStatus(lostText());
  report(EventKind::PageHeld, "Page Held Until Modem Returns");
}

void LineWatch::checkTick() {
  if (modem_.State() == ModemState::Armed) modem_.ModemCheckAlive();
}

}  // namespace zonbel
