#pragma once
// The headless program's run: the main window's state with the settings as read, watching at
// once, and made anew from ZONBEL.CFG and zonbel.ini when a reload is asked for (SIGHUP). A
// call under way (rings being counted, a countdown, a dial and its hang-up, a held page)
// finishes first; the reload comes once the line waits for a call again.
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/EventFeed.h"
#include "app/HeadlessApplication.h"
#include "app/JournalOutput.h"
#include "app/RepeatedFailure.h"
#include "app/SystemdNotify.h"
#include "components/QtEventLoop.h"
#include "settings/ConfigPath.h"

namespace zonbel {

struct HeadlessOutputs {
  OutputStream out;  // the call log
  OutputStream err;  // failures, warnings, notices
};

class HeadlessRun {
 public:
  // `notifier`: none when no service manager listens.
  HeadlessRun(QtEventLoop& loop, HeadlessApplication& application, const ProgramOptions& options,
              ExePathParts folder, HeadlessOutputs outputs, ServiceNotifier* notifier);
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  // The Exit command.
  void stop();
  // Read the settings again and watch with them, as soon as no call is under way.
  void reload();

  static constexpr Millis kReloadLook{1000};  // how often a waiting reload looks again

 private:
  struct Watcher;
  void build();
  void tryReload();
  // The device the port failures name: the one opened (or tried) for the port set now.
  std::string deviceInConcern() const;
  void afterOk(bool watching);
  void failureLine(std::string_view line);

  QtEventLoop& loop_;
  HeadlessApplication& application_;
  ProgramOptions options_;
  ExePathParts folder_;
  HeadlessOutputs outputs_;
  ServiceNotifier* notifier_;
  RepeatedFailure failures_;
  EventFeed feed_;  // the run's: it outlives each reading of the settings
  std::string lastFailure_;
  std::unique_ptr<Watcher> watcher_;
  bool firstOkDone_ = false;
  EventLoop::TimerId reloadLook_ = 0;  // on while a reload waits for the call under way
};

}  // namespace zonbel
