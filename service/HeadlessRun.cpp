#include "service/HeadlessRun.h"

#include <cstdlib>

#include "cli/HistoryPath.h"
#include "paging/CallUnderWay.h"
#include "settings/FillFields.h"
#include "settings/WholeConfig.h"

namespace zonbel {

HeadlessRun::HeadlessRun(const HeadlessRunServices& services, const SettingsRecord& settings)
    : s_(services),
      failures_(
          s_.loop, [this](Priority p, std::string_view l) { s_.outputs.err.write(p, l); },
          s_.outputs.err.journal(), [this] { return deviceInConcern(); }),
      optIns_(s_.readOptIns()),
      feed_(s_.loop, optIns_, EventFeedOutputs{[this](const std::string& l) { warning(l); }}),
      program_({s_.loop, s_.application, s_.line, programWide_, s_.folder, optIns_,
                [this](const std::string& l) { warning(l); }, &feed_}),
      watch_(s_.loop, program_.Form1,
             [this](std::string_view l) { s_.outputs.out.writeLogLine(l); }) {
  // What was judged whole is what is watched with, not a second reading of the file.
  programWide_.Settings = settings;
  setFields(settings);
  s_.application.setErrorLines([this](std::string_view l) { failureLine(l); });
  s_.application.setDeviceInConcern([this] { return deviceInConcern(); });
  // The line's refusals (a COMn link it will not follow) are failures like the port's: one
  // output with a priority, told once and then hourly however often the 30 s tries repeat them.
  s_.line.onRefused = [this](const std::string& l) { failureLine(l); };
  feed_.openHistory(HistoryPath(optIns_, s_.options.program, std::getenv("STATE_DIRECTORY")));
  if (s_.notifier)
    feed_.setStatusHook([this](const std::string& text) { s_.notifier->status(text); });
  watch_.setAroundEachOk([this] { failures_.tryBegins(); },
                         [this](bool watching) { afterOk(watching); });
  watch_.start();
}

HeadlessRun::~HeadlessRun() {
  s_.line.onRefused = nullptr;
  if (reloadLook_ != 0) s_.loop.stopTimer(reloadLook_);
  s_.application.setDeviceInConcern(nullptr);
  s_.application.setErrorLines(nullptr);
}

void HeadlessRun::setFields(const SettingsRecord& settings) {
  const SettingsFieldTexts texts = FieldTextsOf(settings);
  TForm1& f = form();
  f.RingsToTrigger.setText(texts.rings);
  f.Minutes.setText(texts.minutes);
  f.Seconds.setText(texts.seconds);
  f.WhichCom.setText(texts.comPort);
  f.Number.setText(texts.number);
  f.Send.setText(texts.send);
}

void HeadlessRun::failureLine(std::string_view line) {
  lastFailure_ = line;
  failures_.line(line);
}

std::string HeadlessRun::deviceInConcern() {
  int n = form().ApdComPort1.ComNumber();
  return n > 0 && s_.deviceOf ? s_.deviceOf(n) : std::string();
}

void HeadlessRun::afterOk(bool watching) {
  failures_.tryEnded(watching);
  if (!s_.notifier) return;
  if (!watching && !lastFailure_.empty()) s_.notifier->status(lastFailure_);
  if (!firstOkDone_) s_.notifier->ready();
  firstOkDone_ = true;
}

void HeadlessRun::stop() { form().Exit1Click(); }

void HeadlessRun::reload() {
  if (s_.loop.quitRequested()) return;
  if (s_.notifier) s_.notifier->reloading();
  const std::string name = ProgramName(s_.options.program);
  WholeConfig config = ReadWholeConfig(s_.folder);
  if (!config.settings) {
    const std::string line =
        name + ": " + config.problem + "; watching goes on with the settings read before";
    warning(line);
    if (s_.notifier) s_.notifier->status(line);
  } else {
    waiting_ = Reading{*config.settings, s_.readOptIns()};
  }
  // Read, the reload is done as far as the service manager waits for it: a call under way
  // may take minutes more, and what was read takes effect at its end.
  if (s_.notifier) s_.notifier->ready();
  applyWhenFree();
}

void HeadlessRun::applyWhenFree() {
  const bool wait = waiting_ && !s_.loop.quitRequested() && CallUnderWay(form().WatchStatus());
  if (wait && reloadLook_ == 0)
    reloadLook_ = s_.loop.startTimer(
        kReloadLook, true, [this] { applyWhenFree(); }, "reload wait");
  if (wait) return;
  if (reloadLook_ != 0) s_.loop.stopTimer(reloadLook_);
  reloadLook_ = 0;
  if (!waiting_ || s_.loop.quitRequested()) return;
  Reading reading = std::move(*waiting_);
  waiting_.reset();
  apply(reading);
}

void HeadlessRun::apply(const Reading& reading) {
  TForm1& f = form();
  const std::string portBefore = f.WhichCom.Text();
  const bool initChanged = reading.optIns.modemInit != f.ApdModem1.InitCommand();
  programWide_.Settings = reading.settings;
  setFields(reading.settings);
  if (initChanged) f.ApdModem1.setInitCommand(reading.optIns.modemInit);
  feed_.reconfigure(reading.optIns);
  if (reading.optIns.history != optIns_.history)
    feed_.openHistory(
        HistoryPath(reading.optIns, s_.options.program, std::getenv("STATE_DIRECTORY")));
  optIns_ = reading.optIns;
  program_.readCallers([this](const std::string& l) { warning(l); });
  f.AddLogEntry(EventKind::Reloaded, "Settings Read Again");
  s_.outputs.err.write(Priority::Notice, std::string(ProgramName(s_.options.program)) +
                                             ": settings read again from " + s_.folder.drive +
                                             s_.folder.directory);
  if (f.WhichCom.Text() == portBefore && !initChanged) return;
  // Another port, or an init command the modem has not had: open and arm anew.
  if (f.Watching) f.StopWatch();
  watch_.confirmAgain();
}

}  // namespace zonbel
