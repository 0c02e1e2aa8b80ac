// Entering and leaving watch mode, and the re-arm after a dial.
#include "paging/LineWatch.h"

#include <exception>

#include "components/TextHelpers.h"

namespace zonbel {

LineWatch::LineWatch(EventLoop& loop, SerialLine& line, WatchView& view)
    : MinuteTimer(loop, "MinuteTimer", 1000, false),
      ResetRinger(loop, "ResetRinger", 5000, false),
      ResetToAnswer(loop, "ResetToAnswer", 1000, false),
      ReopenPort(loop, "ReopenPort", 5000, false),
      CheckModem(loop, "CheckModem", 600000, false),
      ApdComPort1(line),
      ApdModem1(loop, ApdComPort1),
      loop_(loop),
      view_(view) {
  wireEvents();
}

void LineWatch::wireEvents() {
  MinuteTimer.setOnTimer([this] { countdownTick(); });
  ResetRinger.setOnTimer([this] { ringBurstCheck(); });
  ResetToAnswer.setOnTimer([this] { rearmTick(); });
  ReopenPort.setOnTimer([this] { reopenTick(); });
  CheckModem.setOnTimer([this] { checkTick(); });
  ApdModem1.OnModemRing = [this] { ring(); };
  ApdModem1.OnModemBusy = [this] { busy(); };
  ApdModem1.OnDialTimedOut = [this] { dialTimedOut(); };
  ApdModem1.OnDialEnded = [this](DialResult result) { dialEnded(result); };
  ApdModem1.OnModemLost = [this] { modemLost(); };
}

std::int32_t LineWatch::fieldNumber(WatchField field) const {
  return NumberFromText(ReadFieldText(view_.fieldText(field), 2));
}

void LineWatch::clearFlags() {
  s_.Watching = false;
  s_.BusyRetry = false;
  s_.CountdownShown = false;
}

void LineWatch::start() {
  if (s_.Watching) return;
  ApdComPort1.setComNumber(fieldNumber(WatchField::WhichCom));
  try {
    ApdComPort1.setOpen(true);
  } catch (const std::exception&) {
    view_.messageBox("Bummer, You Must Have Picked A Wrong Port...", "Bummer!");
    ApdComPort1.setOpen(false);
    throw;
  }
  view_.showSettingsControls(false);
  ApdModem1.ModemStart();
  armRingReporting();
  view_.showStatus(" Waiting For A Call");
  s_.RingCount = 0;
  s_.LastRingCount = 0;
  s_.Watching = true;
  if (!ApdModem1.ArmingReplied()) {
    // Nothing answered the first "AT": no modem there, or one switched off. Left armed, it
    // would go unnoticed until the regular check; it is a lost modem from the start.
    ApdComPort1.setOpen(false);
    modemLost();
    return;
  }
  CheckModem.setEnabled(true);
}

void LineWatch::stop() {
  view_.callOver();
  if (!s_.Watching) return;
  MinuteTimer.setEnabled(false);
  s_.ElapsedSeconds = 0;
  // A re-arm still pending from a dial time-out would open the port again behind the user's
  // back and leave the modem armed in setup mode, so that the next OK failed: drop it.
  ResetToAnswer.setEnabled(false);
  ReopenPort.setEnabled(false);
  CheckModem.setEnabled(false);
  s_.PageHeld = false;
  ApdComPort1.setOpen(false);
  ApdModem1.ModemStop();
  s_.RingCount = 0;
  s_.LastRingCount = 0;
  s_.Watching = false;
  s_.phase = WatchPhase::Setup;
}

void LineWatch::rearmTick() {
  ResetToAnswer.setEnabled(false);
  armRingReporting();
  view_.showStatus(" Waiting For A Call");
}

void LineWatch::armRingReporting() {
  s_.phase = WatchPhase::Arming;
  ApdModem1.ModemArmAnswer(kArmRings);
  enterPhaseAfterArming();
}

void LineWatch::enterPhaseAfterArming() {
  // Timers run on during the wait for the reply: a ring cannot come, but a countdown can.
  if (s_.phase != WatchPhase::Arming) return;
  s_.phase = MinuteTimer.Enabled() ? WatchPhase::CountingDown : WatchPhase::WaitingForCall;
}

}  // namespace zonbel
