// Entering and leaving watch mode.
#include <exception>

#include "components/TextHelpers.h"
#include "paging/Pager.h"

namespace zonbel {

namespace {
constexpr int kArmRings = 99;  // ring answering only reports rings; 99 never answers a call
}

std::int32_t Pager::fieldNumber(const Edit& field) const {
  return NumberFromText(ReadFieldText(field.Text(), 2));
}

void Pager::StartWatch() {
  WatchState& s = p_.state;
  if (s.Watching) return;
  p_.ApdComPort1.setComNumber(fieldNumber(p_.WhichCom));
  try {
    p_.ApdComPort1.setOpen(true);
  } catch (const std::exception&) {
    p_.application.MessageBox("Bummer, You Must Have Picked A Wrong Port...", "Bummer!",
                              MessageIcon::None);
    p_.ApdComPort1.setOpen(false);
    throw;
  }
  for (Control* control : p_.settingsControls) control->Hide();
  p_.ApdModem1.ModemStart();
  p_.ApdModem1.ModemArmAnswer(kArmRings);
  p_.Panel1.setCaption(" Waiting For A Call");
  s.RingCount = 0;
  s.LastRingCount = 0;
  s.Watching = true;
}

void Pager::StopWatch() {
  WatchState& s = p_.state;
  if (!s.Watching) return;
  p_.MinuteTimer.setEnabled(false);
  s.ElapsedSeconds = 0;
  // A re-arm still pending from a dial time-out would open the port again behind the user's
  // back and leave the modem armed in setup mode, so that the next OK failed: drop it.
  p_.ResetToAnswer.setEnabled(false);
  p_.ApdComPort1.setOpen(false);
  p_.ApdModem1.ModemStop();
  s.RingCount = 0;
  s.LastRingCount = 0;
  s.Watching = false;
}

void Pager::ResetToAnswerTimer() {
  p_.ResetToAnswer.setEnabled(false);
  p_.ApdModem1.ModemArmAnswer(kArmRings);
  p_.Panel1.setCaption(" Waiting For A Call");
}

}  // namespace zonbel
