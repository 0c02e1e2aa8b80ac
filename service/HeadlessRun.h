#pragma once
// The headless program's run: the main window's state with the settings as read, watching at
// once. A reload (SIGHUP) reads ZONBEL.CFG and zonbel.ini at once and tells the service
// manager it is done; what changed takes effect in place as soon as no call is under way
// (rings being counted, a countdown, a dial and its hang-up, a held page): the six settings
// become the fields' texts, a changed port or init command opens and arms the port anew, and
// everything else is kept as it is (the open port and its modem, the event program's runs,
// the broker link, the call log), so that no ring and no event is lost to a reload. A
// ZONBEL.CFG that holds no whole set of settings keeps those in force, and says so.
#include <functional>
#include <optional>
#include <string>

#include "app/EventFeed.h"
#include "app/OptInSettings.h"
#include "app/Program.h"
#include "cli/CommandLine.h"
#include "comm/SerialLine.h"
#include "components/EventLoop.h"
#include "service/HeadlessApplication.h"
#include "service/HeadlessWatch.h"
#include "service/JournalOutput.h"
#include "service/RepeatedFailure.h"
#include "service/SystemdNotify.h"
#include "settings/ConfigPath.h"
#include "settings/SettingsRecord.h"

namespace zonbel {

struct HeadlessOutputs {
  OutputStream out;  // the call log
  OutputStream err;  // failures, warnings, notices
};

// What the run watches with, and where it tells what happens.
struct HeadlessRunServices {
  EventLoop& loop;
  HeadlessApplication& application;
  SerialLine& line;
  // The device a port number names, for the failure lines.
  std::function<std::string(int comNumber)> deviceOf;
  ProgramOptions options;
  ExePathParts folder;
  HeadlessOutputs outputs;
  ServiceNotifier* notifier;  // none when no service manager listens
  // The opt-ins of zonbel.ini and the command line, read anew at each reload.
  std::function<OptInSettings()> readOptIns;
};

class HeadlessRun {
 public:
  // `settings`: ZONBEL.CFG as read and judged whole at the start.
  HeadlessRun(const HeadlessRunServices& services, const SettingsRecord& settings);
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  // The Exit command.
  void stop();
  // Read the settings again now; watch with them as soon as no call is under way.
  void reload();

  TForm1& form() { return program_.Form1; }
  const HeadlessWatch& watch() const { return watch_; }
  EventFeed& feed() { return feed_; }

  static constexpr Millis kReloadLook{1000};  // how often a waiting reload looks again

 private:
  struct Reading {
    SettingsRecord settings;
    OptInSettings optIns;
  };
  void applyWhenFree();
  void apply(const Reading& reading);
  void setFields(const SettingsRecord& settings);
  // The device the port failures name: the one opened (or tried) for the port set now.
  std::string deviceInConcern();
  void afterOk(bool watching);
  void failureLine(std::string_view line);
  void warning(const std::string& line) { s_.outputs.err.write(Priority::Warning, line); }

  HeadlessRunServices s_;
  RepeatedFailure failures_;
  std::string lastFailure_;
  OptInSettings optIns_;  // as read at the start; a reload's reading replaces them in the feed
  EventFeed feed_;        // the run's: it outlives each reading of the settings
  ProgramWide programWide_;
  Program program_;
  HeadlessWatch watch_;
  bool firstOkDone_ = false;
  std::optional<Reading> waiting_;     // read, to take effect once the call under way is over
  EventLoop::TimerId reloadLook_ = 0;  // on while a reading waits
};

}  // namespace zonbel
