// The page dial-out and the Test button.
#include "paging/DialString.h"
#include "paging/Pager.h"

namespace zonbel {

void Pager::BitBtn1Click() {
  p_.AutoOK.setEnabled(false);
  DialPager();
}

void Pager::DialPager() {
  StartWatch();
  // After a busy reply the modem is idle already, and a cancel would fail.
  if (!p_.state.BusyRetry) p_.ApdModem1.ModemCancel();
  std::string dial =
      ComposeDialString(p_.Number.Text(), p_.Seconds.Text(), p_.Send.Text(), p_.loop.localTime());
  p_.Panel1.setCaption(" Dialing Pager");
  p_.AddLogEntry("Dialed Pager");
  p_.state.BusyRetry = false;
  p_.ApdModem1.ModemDial(dial);
}

}  // namespace zonbel
