#pragma once
// The main window: owner of the controls, the program's folder and the call log, for the life
// of the process; the line watch (with the port, the modem and its timers) is its part and
// handles their events itself. What happens goes out through the run's event feed, which the
// window is given. The window's handlers are named after component and event.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/EventFeed.h"
#include "app/ModemInitReport.h"
#include "app/OptInSettings.h"
#include "calllog/CallLog.h"
#include "calllog/EventKind.h"
#include "comm/SerialLine.h"
#include "components/Application.h"
#include "components/Controls.h"
#include "components/EventLoop.h"
#include "components/Form.h"
#include "components/TTimer.h"
#include "paging/LineWatch.h"
#include "paging/WatchView.h"
#include "settings/ConfigPath.h"
#include "settings/FillFields.h"
#include "settings/SettingsRecord.h"

namespace zonbel {

class TForm2;
class TAboutBox;

// What the main window needs from outside; tests pass fakes.
struct MainWindowServices {
  EventLoop& loop;
  Application& application;
  SerialLine& line;
  ProgramWide& programWide;
  // Where ZONBEL.CFG lives when not beside the program (the command line, a system install).
  std::optional<ExePathParts> configFolder = std::nullopt;
  OptInSettings optIns = {};
  // Where the program's warnings go (a refused init command, an event program's trouble);
  // none: standard error.
  std::function<void(const std::string& line)> warnings = nullptr;
  // The run's event feed, which outlives the window; none: Program makes one for its own run
  // from `optIns` and `warnings`.
  EventFeed* feed = nullptr;
};

class TForm1 : public Form, private WatchView {
 public:
  explicit TForm1(const MainWindowServices& services);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The other two windows, once they exist (the log window shows a copy of the call log).
  void setOtherWindows(TForm2* form2, TAboutBox* aboutBox) {
    Form2 = form2;
    AboutBox = aboutBox;
  }
  // The main window's client area, which start-up gives the help panel (as large as the
  // outer window it would reach past the client edge, and its last lines could not be read)
  // and ui/ lays the widgets out on.
  static constexpr int ClientWidth = 431;
  static constexpr int ClientHeight = 279;

  // Handlers and operations.
  void FormCreate();
  void Exit1Click();
  void StartWatch() { watch_.start(); }
  void StopWatch() { watch_.stop(); }
  void DialPager() { watch_.pageNow(); }
  // A call-log line of the given kind, which goes out as an event.
  void AddLogEntry(EventKind kind, const std::string& message);
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click() { watch_.abort(); }
  // Test or Abort Countdown asked for over MQTT: logged with its source, then as the button
  // does. A test page waits for no call under way and an abort needs a countdown; otherwise
  // the command is let go.
  void remoteCommand(RemoteCommand command);
  void ApdModem1CallerId(const CallerId& id);
  void ApdModem1InitFailed(InitAnswer answer);
  void Setup1Click();
  void RingsToTriggerExit();
  void Help1Click();
  void About2Click();
  void AutoOKTimer();
  void CallLogging1Click();
  // A key press or mouse click anywhere in the main window (the ui layer reports each one):
  // the auto-confirm's five minutes count afresh from now, so that it never confirms in the
  // middle of an edit.
  void UserTouched();

  EventLoop& loop;
  Application& application;
  ProgramWide& programWide;

  // Components, in the order the window makes them.
  Label Label6{*this, "Label6", "Rings To Trigger Countdown"};
  Label Label2{*this, "Label2", "Minutes To Wait Before Dialing Pager"};
  Label Label3{*this, "Label3", "Pager Number To Dial"};
  Label Label4{*this, "Label4", "Seconds To Delay After Dialing"};
  Label Label5{*this, "Label5", "Number To Send To Pager"};
  Label Label1{*this, "Label1", "Using Comport"};
  Button BitBtn2{*this, "BitBtn2", "OK"};
  MaskEdit RingsToTrigger{*this, "RingsToTrigger", kRingsPlaces};
  MaskEdit Minutes{*this, "Minutes", kMinutesPlaces};
  Edit Number{*this, "Number"};
  MaskEdit Seconds{*this, "Seconds", kSecondsPlaces};
  Edit Send{*this, "Send"};
  MaskEdit WhichCom{*this, "WhichCom", kComPortPlaces};
  Button BitBtn1{*this, "BitBtn1", "Test (Dial Pager Now)"};
  Panel Panel1{*this, "Panel1", " Waiting For Set-Up"};
  Button BitBtn3{*this, "BitBtn3", "Abort Countdown"};
  Memo Memo1{*this, "Memo1"};

  MenuItem Setup1{"Setup1", "&Setup"};
  MenuItem CallLogging1{"CallLogging1", "&Call Logging"};
  MenuItem Exit1{"Exit1", "E&xit", "Alt+X"};
  MenuItem File1{"File1", "&File"};
  MenuItem Help1{"Help1", "&Help"};
  MenuItem About2{"About2", "&About"};
  MenuItem About1{"About1", "&Help"};
  std::vector<MenuItem*> MainMenu1{&File1, &About1};

  TTimer AutoOK;
  // The ticks of AutoOK since the last auto-confirm. The window's own: it lives as long as
  // the run, and nothing but the window reads it.
  std::int32_t AutoOKTicks = 0;

  ExePathParts ExePath;
  std::unique_ptr<zonbel::CallLog> CallLog;  // none until FormCreate

  // What to do with a call by who makes it (callers.conf); callers are then logged.
  void setCallers(std::shared_ptr<const CallersList> callers) {
    if (callers && !callers->empty()) callersWanted_ = true;
    watch_.setCallers(std::move(callers));
  }
  // The run's event feed, and the caller of the call now handled.
  EventFeed& Events() { return events_; }
  const CallerId& Caller() const { return watch_.caller(); }

  // The fourteen settings controls, in the order in which they are hidden and shown.
  std::vector<Control*> SettingsControls();

  TForm2* Form2 = nullptr;
  TAboutBox* AboutBox = nullptr;

 private:
  // Where the program's warnings go: the given sink, else standard error. Before the event
  // feed, which warns through it.
  std::function<void(const std::string& line)> warnings_;
  EventFeed& events_;  // the run's: it outlives every log line the watch adds
  ModemInitReport initReport_;
  LineWatch watch_;  // made before the names below, which refer to its parts

 public:
  // A fact of the line watch that its phase tells, under the window's name.
  class PhaseFact {
   public:
    explicit PhaseFact(const LineWatch& watch) : watch_(watch) {}
    operator bool() const { return watch_.watching(); }  // NOLINT: reads as the flag it was

   private:
    const LineWatch& watch_;
  };

  // The line watch's parts and state under the window's names; the state is read-only here.
  TTimer& MinuteTimer;
  TTimer& ResetRinger;
  TTimer& ResetToAnswer;
  ApdComPort& ApdComPort1;
  ApdModem& ApdModem1;
  const std::int32_t& ElapsedSeconds;
  const std::int32_t& RingCount;
  const PhaseFact Watching;
  const bool& BusyRetry;
  const bool& CountdownShown;
  // The whole state of the line watch, for a caller that must know what it is doing.
  const WatchState& WatchStatus() const { return watch_.state(); }

 private:
  void wireHandlers();
  void fillFields();
  void saveIfChanged();

  // What the line watch sees of the window.
  std::string fieldText(WatchField field) const override;
  void showStatus(const std::string& text) override {
    Panel1.setCaption(text);
    events_.statusShown(text);
  }
  void showAbortButton(bool shown) override { BitBtn3.setVisible(shown); }
  void showSettingsControls(bool shown) override;
  void report(const WatchEvent& event) override { events_.tell(event); }
  void messageBox(const std::string& text, const std::string& caption) override {
    application.MessageBox(text, caption, MessageIcon::None);
  }
  void ringsEnded() override { events_.ringsEnded(); }
  void troubleChanged(bool inTrouble) override { events_.troubleChanged(inTrouble); }
  std::string addToCallLog(const std::string& message);

  std::optional<ExePathParts> configFolder_;  // see MainWindowServices
  // Callers are logged only for a user who opted in (an init command or an event program):
  // a modem whose stored profile already reports caller ID leaves the log as it always was.
  bool callersWanted_ = false;
};

}  // namespace zonbel
