// The page dial-out.
#include "paging/DialString.h"
#include "paging/LineWatch.h"

namespace zonbel {

void LineWatch::pageNow() {
  start();
  if (IsModemAway(s_.phase)) {
    holdPage();
    return;
  }
  // After a busy reply the modem is idle already, and a cancel would fail.
  if (!s_.BusyRetry) modem_.ModemCancel();
  std::string dial =
      ComposeDialString(view_.fieldText(WatchField::Number), view_.fieldText(WatchField::Seconds),
                        view_.fieldText(WatchField::Send), loop_.localTime(), caller_.number);
  view_.showStatus(" Dialing Pager");
  report(EventKind::Dialed, "Dialed Pager");
  s_.BusyRetry = false;
  s_.phase = WatchPhase::Dialling;
  modem_.ModemDial(dial);
}

}  // namespace zonbel
