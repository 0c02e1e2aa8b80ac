/*
 * Runs the main window: it moves settings between file, record and edit fields, turns menu, button
 * and timer events into calls on the line watch, and passes log lines and status texts to the
 * event feed. FormCreate must run first, since it sets the settings folder, makes the call log and
 * fills the fields. Leaving a field copies the fields into the shared settings record, and the OK
 * command starts the watch and then saves a changed record. AutoOK gives that same command when
 * the user stays idle.
 */
#include "TForm1.h"

#include <cstdio>

#include "app/HelpText.h"
#include "app/OtherWindows.h"
#include "settings/ConfigFile.h"
#include "settings/FillFields.h"
#include "settings/TakeOver.h"

namespace zonbel {

namespace {
constexpr int kAutoConfirmTicks = 4;  // the OK command runs at the tick after the fourth

void ToStandardError(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
}  // namespace

// services.feed is dereferenced here, so it must be set; the references to the timers, port and
// modem bind to parts of watch_, which is declared before them.
TForm1::TForm1(const MainWindowServices& services)
    : Form("Zonbel for Windows"),
      loop(services.loop),
      application(services.application),
      programWide(services.programWide),
      AutoOK(loop, "AutoOK", 60000, true),
      warnings_(services.warnings ? services.warnings : ToStandardError),
      events_(*services.feed),
      watch_(loop, services.line, *this),
      MinuteTimer(watch_.countdownTimer()),
      ResetRinger(watch_.burstEndTimer()),
      ResetToAnswer(watch_.rearmTimer()),
      ApdComPort1(watch_.port()),
      ApdModem1(watch_.modem()),
      ElapsedSeconds(watch_.state().ElapsedSeconds),
      RingCount(watch_.state().RingCount),
      Watching(watch_),
      BusyRetry(watch_.state().BusyRetry),
      CountdownShown(watch_.state().CountdownShown),
      configFolder_(services.configFolder),
      callersWanted_(!services.optIns.modemInit.empty() || !services.optIns.onEvent.empty() ||
                     !services.optIns.mqtt.empty()) {
  Memo1.setLines(HelpText());
  Memo1.Hide();
  ApdModem1.setInitCommand(services.optIns.modemInit);
  wireHandlers();
  // These callbacks hold this window, while the feed outlives it, so the destructor must detach
  // them.
  events_.attach({[this](const std::string& message) { return addToCallLog(message); },
                  [this] { return ApdComPort1.ComNumber(); }, &watch_,
                  [this](RemoteCommand command) { remoteCommand(command); }});
  events_.statusAtStart(Panel1.Caption());
}

TForm1::~TForm1() { events_.detach(); }

std::vector<Control*> TForm1::SettingsControls() {
  return {&Label1,  &Label2, &Label3,  &Label4, &Label5,   &Label6,  &RingsToTrigger,
          &Minutes, &Number, &Seconds, &Send,   &WhichCom, &BitBtn1, &BitBtn2};
}

void TForm1::wireHandlers() {
  File1.Items = {&Setup1, &CallLogging1, &Exit1};
  About1.Items = {&Help1, &About2};
  Setup1.OnClick = [this] { Setup1Click(); };
  CallLogging1.OnClick = [this] { CallLogging1Click(); };
  Exit1.OnClick = [this] { Exit1Click(); };
  Help1.OnClick = [this] { Help1Click(); };
  About2.OnClick = [this] { About2Click(); };
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  BitBtn2.OnClick = [this] { BitBtn2Click(); };
  BitBtn3.OnClick = [this] { BitBtn3Click(); };
  for (Edit* field : {static_cast<Edit*>(&RingsToTrigger), static_cast<Edit*>(&Minutes), &Number,
                      static_cast<Edit*>(&Seconds), &Send, static_cast<Edit*>(&WhichCom)})
    field->OnExit = [this] { RingsToTriggerExit(); };
  AutoOK.setOnTimer([this] { AutoOKTimer(); });
  ApdModem1.OnCallerId = [this](const CallerId& id) { ApdModem1CallerId(id); };
  ApdModem1.OnInitFailed = [this](InitAnswer answer) { ApdModem1InitFailed(answer); };
}

void TForm1::FormCreate() {
  ExePath = configFolder_ ? *configFolder_ : SplitExePath(application.ExeName());
  watch_.clearFlags();
  // Before the first entry, because AddLogEntry does nothing while there is no log.
  CallLog = std::make_unique<zonbel::CallLog>(loop);
  AddLogEntry(EventKind::Started, "Zonbel Initiated");
  BitBtn3.Hide();
  LoadConfig(ExePath, programWide.Settings);
  // After LoadConfig, since the fields are filled from the record it fills.
  fillFields();
  Memo1.setHeight(ClientHeight);
  Memo1.setWidth(ClientWidth);
}

void TForm1::fillFields() {
  const SettingsFieldTexts texts = FieldTextsOf(programWide.Settings);
  RingsToTrigger.setText(texts.rings);
  Minutes.setText(texts.minutes);
  Seconds.setText(texts.seconds);
  WhichCom.setText(texts.comPort);
  Number.setText(texts.number);
  Send.setText(texts.send);
}

void TForm1::Exit1Click() { application.Terminate(); }

void TForm1::AddLogEntry(EventKind kind, const std::string& message) {
  if (!CallLog) return;
  events_.tell(watch_.eventOf(kind, message));
}

std::string TForm1::addToCallLog(const std::string& message) {
  if (!CallLog) return {};
  CallLog->AddLogEntry(message);
  const StringList& lines = CallLog->Lines();
  // Read back from the log, so that the caller gets the line as the log holds it.
  return std::string(lines[lines.Count() - 1]);
}

void TForm1::ApdModem1CallerId(const CallerId& id) {
  if (callersWanted_) watch_.callerReported(id);
}

void TForm1::remoteCommand(RemoteCommand command) {
  switch (command) {
    case RemoteCommand::TestPage:
      // In any other phase the request is dropped without a log entry.
      if (watch_.phase() != WatchPhase::Setup && watch_.phase() != WatchPhase::WaitingForCall)
        return;
      AddLogEntry(EventKind::RemoteCommand, "Test Page From MQTT");
      BitBtn1Click();
      return;
    case RemoteCommand::Abort:
      if (!IsCountingDown(watch_.phase())) return;
      AddLogEntry(EventKind::RemoteCommand, "Countdown Aborted From MQTT");
      BitBtn3Click();
      return;
  }
}

void TForm1::ApdModem1InitFailed(InitAnswer answer) {
  auto told = initReport_.failed(answer, ApdModem1.InitCommand());
  if (!told) return;
  warnings_(told->standardError);
  AddLogEntry(told->kind, told->logMessage);
}

// The watch gets the text now in the field, which may be an edit not yet taken into the settings.
std::string TForm1::fieldText(WatchField field) const {
  switch (field) {
    case WatchField::RingsToTrigger:
      return RingsToTrigger.Text();
    case WatchField::Minutes:
      return Minutes.Text();
    case WatchField::Number:
      return Number.Text();
    case WatchField::Seconds:
      return Seconds.Text();
    case WatchField::Send:
      return Send.Text();
    case WatchField::WhichCom:
      return WhichCom.Text();
  }
  return {};
}

void TForm1::showSettingsControls(bool shown) {
  for (Control* control : SettingsControls()) control->setVisible(shown);
}

void TForm1::BitBtn1Click() {
  // Stopped first, so that the auto-confirm does not give the OK command after the test has begun.
  AutoOK.setEnabled(false);
  DialPager();
}

void TForm1::BitBtn2Click() {
  // What the user typed is kept even when the port will not open (no modem plugged in yet):
  // the edit of a field that keeps the focus is taken over and saved before the port's
  // failure passes on. A failing save reports its own failure instead.
  try {
    StartWatch();
  } catch (...) {
    RingsToTriggerExit();
    saveIfChanged();
    throw;
  }
  // Reached only if the watch started; after a failed start a running AutoOK goes on and confirms
  // again later.
  AutoOK.setEnabled(false);
  saveIfChanged();
}

void TForm1::saveIfChanged() {
  if (!programWide.SettingsChanged) return;
  SaveConfig(ExePath, programWide.Settings);
  programWide.SettingsChanged = false;  // only a save that worked clears it
}

void TForm1::Setup1Click() {
  Memo1.Hide();
  AutoOK.setEnabled(true);
  StopWatch();
  showSettingsControls(true);
  showStatus(" Waiting For Set-Up");  // told as every status is: systemd's status, MQTT
}

void TForm1::RingsToTriggerExit() {
  // The texts are matched by position, so their order must be that of the struct's members.
  SettingsFieldTexts texts{RingsToTrigger.Text(), Minutes.Text(),  Number.Text(),
                           Seconds.Text(),        WhichCom.Text(), Send.Text()};
  // The flag is only raised here, so a change not yet saved survives a later exit that changes
  // nothing.
  if (TakeOverFields(texts, programWide.Settings)) programWide.SettingsChanged = true;
}

void TForm1::Help1Click() {
  Memo1.setVisible(!Memo1.Visible());
  AutoOK.setEnabled(!Memo1.Visible());
  if (Memo1.Visible()) Memo1.SetFocus();
}

void TForm1::About2Click() {
  if (AboutBox) application.ShowModal(*AboutBox);
}

void TForm1::AutoOKTimer() {
  ++AutoOKTicks;
  // With a period of 60000 ms, ticks 1 to 4 return here and the fifth confirms, five minutes after
  // the start.
  if (AutoOKTicks <= kAutoConfirmTicks) return;
  // Timer and count are reset before the command, because a port that fails to open leaves it by
  // an exception.
  AutoOK.setEnabled(false);
  AutoOKTicks = 0;
  BitBtn2Click();
}

void TForm1::UserTouched() {
  // Cleared even while the timer is off, so the next start counts from zero.
  AutoOKTicks = 0;
  if (!AutoOK.Enabled()) return;
  AutoOK.setEnabled(false);  // switched on again from off: a fresh full period
  AutoOK.setEnabled(true);
}

void TForm1::CallLogging1Click() {
  // Form2 stays null until setOtherWindows and CallLog until FormCreate.
  if (!Form2 || !CallLog) return;
  Form2->ListBox1.assignItems(CallLog->Lines());
  application.ShowModal(*Form2);
}

}  // namespace zonbel
