#pragma once
// What the line watch needs of the window it runs in: the settings fields' texts as they
// stand, the status line, the Abort Countdown button, the settings controls, what happens (the
// call log and beyond), a message box, and word that a call is over, that a burst of rings
// ended and that the watch is in trouble or out of it. Nothing else of the window is
// reachable from here.
#include <string>

#include "paging/WatchEvent.h"

namespace zonbel {

enum class WatchField { RingsToTrigger, Minutes, Number, Seconds, Send, WhichCom };

class WatchView {
 public:
  virtual ~WatchView() = default;

  virtual std::string fieldText(WatchField field) const = 0;
  virtual void showStatus(const std::string& text) = 0;
  virtual void showAbortButton(bool shown) = 0;
  // Hides or shows the fourteen settings controls, one by one in their fixed order.
  virtual void showSettingsControls(bool shown) = 0;
  // Each event as it happens: a call-log line (a ring has none) and what the feed sends on.
  virtual void report(const WatchEvent& event) = 0;
  // A box with one OK button and no icon; returns when the user has closed it.
  virtual void messageBox(const std::string& text, const std::string& caption) = 0;
  // The call that rang has nothing more to come: its caller hung up before the trigger, the
  // countdown was aborted, the page call ended, or watching stopped. A busy retry goes on.
  virtual void callOver() {}
  // The burst of rings is over (no ring for 5 s, or the call it led to ended). No log line.
  virtual void ringsEnded() {}
  // The watch cannot watch (the modem is lost, the port would not open), or can again.
  virtual void troubleChanged(bool inTrouble) { (void)inTrouble; }
};

}  // namespace zonbel
