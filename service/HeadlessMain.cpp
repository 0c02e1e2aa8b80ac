#include "service/HeadlessMain.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "cli/OptInOptions.h"
#include "comm/TermiosSerialLine.h"
#include "service/HeadlessApplication.h"
#include "service/HeadlessRun.h"
#include "service/JournalOutput.h"
#include "service/NoSettings.h"
#include "service/NotifySocket.h"
#include "service/StopSignals.h"
#include "service/SystemdNotify.h"
#include "settings/ConfigPath.h"
#include "settings/WholeConfig.h"

namespace zonbel {

namespace {

// The program file's full path, as the kernel knows the running program.
std::string ProgramFile() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("zonbeld");
}

}  // namespace

int RunHeadless(EventLoop& loop, const ProgramOptions& options) {
  // A reader that went away (a closed pipe) must not end the watch.
  std::signal(SIGPIPE, SIG_IGN);
  const char* journal = std::getenv("JOURNAL_STREAM");
  const HeadlessOutputs outputs{OutputStream(stdout, IsJournalStream(STDOUT_FILENO, journal)),
                                OutputStream(stderr, IsJournalStream(STDERR_FILENO, journal))};
  HeadlessApplication application(loop, ProgramFile(), nullptr);
  const ExePathParts folder =
      ChooseConfigFolder(application.ExeName(), options.configDir, SystemConfigFolderProbe());
  const std::string managerSocket = ServiceManagerSocket();
  NotifySocket notifySocket(loop, managerSocket);
  const WholeConfig config = ReadWholeConfig(folder);
  if (!config.settings) {
    const std::string line = NoSettingsLine(config.problem, folder, options.program);
    outputs.err.write(Priority::Failure, line);
    // `systemctl status` shows why the service ended.
    notifySocket.send("STATUS=" + PrintableLine(line));
    return kNoSettingsExit;
  }
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  std::unique_ptr<ServiceNotifier> notifier;
  if (!managerSocket.empty())
    notifier = std::make_unique<ServiceNotifier>(
        loop, [&](const std::string& message) { notifySocket.send(message); },
        ServiceWatchdogInterval(), MonotonicMicroseconds);
  loop.dispatch([&] {
    // The signals are caught first: a stop that comes while the start-up waits (its first
    // lines going out) ends the program as cleanly as later.
    std::unique_ptr<HeadlessRun> run;
    StopSignals stopSignals(
        loop, [&] { run ? run->stop() : loop.quit(); },
        [&] {
          if (run) run->reload();
        });
    TermiosSerialLine line(loop, folder.drive + folder.directory);
    run = std::make_unique<HeadlessRun>(
        HeadlessRunServices{loop, application, line,
                            [&line](int comNumber) { return line.deviceInConcern(comNumber); },
                            options, folder, outputs, notifier.get(),
                            [&] { return ResolveOptIns(options, folder); }},
        *config.settings);
    loop.runUntil([] { return false; });
    run.reset();  // the port closed while the signals are still caught
  });
  return 0;
}

}  // namespace zonbel
