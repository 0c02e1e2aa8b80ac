/*
 * Keeps one Watcher, made from one reading of the settings, and replaces it whole on a reload.
 * `reload` only asks: it posts a try and starts a repeating timer, whose id doubles as the mark
 * that a reload is wanted, and `tryReload` acts once the loop is at its outermost level and no
 * call is under way. Each try to start watching is framed by `tryBegins` and `afterOk`, which
 * passes the result to the failure lines and the service manager.
 */
#include "app/HeadlessRun.h"

#include <QThread>

#include "app/HeadlessWatch.h"
#include "app/NoSettings.h"
#include "app/OptInOptions.h"
#include "app/Program.h"
#include "comm/TermiosSerialLine.h"

namespace zonbel {

// Counted rings and a busy retry decide first, whatever the phase; after that, a phase not listed
// here counts as a call under way and holds a reload back.
bool CallUnderWay(const TForm1& form) {
  const WatchState& s = form.WatchStatus();
  if (s.RingCount > 0 || s.BusyRetry) return true;
  // Every other phase has a call under way: a countdown (the modem there or away), a dial,
  // its hang-up, a page held for the modem's return.
  return s.phase != WatchPhase::Setup && s.phase != WatchPhase::WaitingForCall &&
         s.phase != WatchPhase::ModemAway;
}

// One reading of the settings and everything that watches with it.
struct HeadlessRun::Watcher {
  Watcher(HeadlessRun& run, const ExePathParts& folder)
      : line(run.loop_, folder.drive + folder.directory),
        program({run.loop_, run.application_, line, programWide, folder,
                 ResolveOptIns(run.options_, folder),
                 [&run](const std::string& l) { run.outputs_.err.write(Priority::Warning, l); }}),
        watch(run.loop_, program.Form1,
              [&run](std::string_view l) { run.outputs_.out.writeLogLine(l); }) {}
  // The order matters: program is built from line and programWide, and watch from program's form,
  // which its destructor still touches.
  TermiosSerialLine line;
  ProgramWide programWide;
  Program program;
  HeadlessWatch watch;
};

HeadlessRun::HeadlessRun(QtEventLoop& loop, HeadlessApplication& application,
                         const ProgramOptions& options, ExePathParts folder,
                         HeadlessOutputs outputs, ServiceNotifier* notifier)
    : loop_(loop),
      application_(application),
      options_(options),
      folder_(std::move(folder)),
      outputs_(outputs),
      notifier_(notifier),
      failures_(
          loop, [this](Priority p, std::string_view l) { outputs_.err.write(p, l); },
          outputs.err.journal(), [this] { return deviceInConcern(); }) {
  build();
}

HeadlessRun::~HeadlessRun() {
  if (reloadLook_ != 0) loop_.stopTimer(reloadLook_);
  // Both hooks hold `this`, and the application outlives the run.
  application_.setDeviceInConcern(nullptr);
  application_.setErrorLines(nullptr);
}

void HeadlessRun::build() {
  // Set before the Watcher is made, so failures during its construction are heard; deviceInConcern
  // then finds watcher_ null and names no device.
  application_.setErrorLines([this](std::string_view l) { failureLine(l); });
  watcher_ = std::make_unique<Watcher>(*this, folder_);
  TForm1& form = watcher_->program.Form1;
  application_.setDeviceInConcern([this] { return deviceInConcern(); });
  if (notifier_) form.Panel1.subscribe([this, &form] { notifier_->status(form.Panel1.Caption()); });
  // Cleared on every build, so a reload ends in a new `ready` after its first try.
  firstOkDone_ = false;
  watcher_->watch.setAroundEachOk([this] { failures_.tryBegins(); },
                                  [this](bool watching) { afterOk(watching); });
  watcher_->watch.start();
}

void HeadlessRun::failureLine(std::string_view line) {
  lastFailure_ = line;
  failures_.line(line);
}

std::string HeadlessRun::deviceInConcern() const {
  int n = watcher_ ? watcher_->program.Form1.ApdComPort1.ComNumber() : 0;
  return n > 0 ? watcher_->line.deviceInConcern(n) : std::string();
}

void HeadlessRun::afterOk(bool watching) {
  failures_.tryEnded(watching);
  if (!notifier_) return;
  if (!watching && !lastFailure_.empty()) notifier_->status(lastFailure_);
  // Ready is told after the first try even if it failed, as the tries go on.
  if (!firstOkDone_) notifier_->ready();
  firstOkDone_ = true;
}

void HeadlessRun::stop() {
  if (watcher_) watcher_->program.Form1.Exit1Click();
}

void HeadlessRun::reload() {
  if (notifier_) notifier_->reloading();
  loop_.post([this] { tryReload(); }, "reload");
  if (reloadLook_ == 0)
    reloadLook_ = loop_.startTimer(
        kReloadLook, true, [this] { tryReload(); }, "reload wait");
}

void HeadlessRun::tryReload() {
  if (reloadLook_ == 0 || loop_.quitRequested()) return;  // no reload wanted
  // Only from the loop itself: no handler of the watch that is made anew may be running.
  if (QThread::currentThread()->loopLevel() != 1 || CallUnderWay(watcher_->program.Form1)) return;
  loop_.stopTimer(reloadLook_);
  reloadLook_ = 0;
  const std::string name = ProgramName(options_.program);
  if (std::optional<std::string> missing = SettingsFileProblem(folder_)) {
    outputs_.err.write(Priority::Warning,
                       name + ": " + *missing + "; watching goes on with the settings read before");
    // Answers the `reloading` told earlier, as nothing is rebuilt here.
    if (notifier_) notifier_->ready();
    return;
  }
  // The old watcher goes first, so two never hold the serial line at once.
  watcher_.reset();
  build();
  outputs_.err.write(Priority::Notice,
                     name + ": settings read again from " + folder_.drive + folder_.directory);
}

}  // namespace zonbel
