#pragma once
// What the line watch needs of the window it runs in: the settings fields' texts as they
// stand, the status line, the Abort Countdown button, the settings controls, the call log, a
// message box, and word that a call is over. Nothing else of the window is reachable from here.
#include <string>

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
  virtual void addLogLine(const std::string& message) = 0;
  // A box with one OK button and no icon; returns when the user has closed it.
  virtual void messageBox(const std::string& text, const std::string& caption) = 0;
  // The call that rang has nothing more to come: its caller hung up before the trigger, the
  // countdown was aborted, the page call ended, or watching stopped. A busy retry goes on.
  virtual void callOver() {}
  // A ring has come and is counted now: `rings` of this call so far, this one included. Told
  // before anything the ring shows or logs.
  virtual void ringHeard(int rings) { (void)rings; }
};

}  // namespace zonbel
