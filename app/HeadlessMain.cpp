#include "app/HeadlessMain.h"

#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "app/HeadlessApplication.h"
#include "app/HeadlessRun.h"
#include "app/JournalOutput.h"
#include "app/NoSettings.h"
#include "app/StopSignals.h"
#include "app/SystemdNotify.h"
#include "components/QtEventLoop.h"
#include "settings/ConfigPath.h"

namespace zonbel {

int RunHeadless(int argc, char** argv, const ProgramOptions& options) {
  QCoreApplication qapp(argc, argv);
  // A reader that went away (a closed pipe) must not end the watch.
  std::signal(SIGPIPE, SIG_IGN);
  const char* journal = std::getenv("JOURNAL_STREAM");
  HeadlessOutputs outputs{OutputStream(stdout, IsJournalStream(STDOUT_FILENO, journal)),
                          OutputStream(stderr, IsJournalStream(STDERR_FILENO, journal))};
  QtEventLoop loop;
  HeadlessApplication application(loop, QCoreApplication::applicationFilePath().toStdString(),
                                  nullptr);
  ExePathParts folder =
      ChooseConfigFolder(application.ExeName(), options.configDir, SystemConfigFolderProbe());
  if (std::optional<std::string> missing = NoSettingsLine(folder, options.program)) {
    outputs.err.write(Priority::Failure, *missing);
    // `systemctl status` shows why the service ended.
    if (ServiceManagerListens()) NotifyServiceManager("STATUS=" + *missing);
    return kNoSettingsExit;
  }
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  std::unique_ptr<ServiceNotifier> notifier;
  if (ServiceManagerListens())
    notifier =
        std::make_unique<ServiceNotifier>(loop, NotifyServiceManager, ServiceWatchdogInterval());
  loop.dispatch([&] {
    // The signals are caught first: a stop that comes while the start-up waits (its first
    // lines going out) ends the program as cleanly as later.
    std::unique_ptr<HeadlessRun> run;
    StopSignals stopSignals(
        loop, [&] { run ? run->stop() : loop.quit(); },
        [&] {
          if (run) run->reload();
        });
    run =
        std::make_unique<HeadlessRun>(loop, application, options, folder, outputs, notifier.get());
    loop.exec();
    run.reset();  // the port closed while the signals are still caught
  });
  return 0;
}

}  // namespace zonbel
