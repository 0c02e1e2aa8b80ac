#pragma once
// Start-up: the three windows, made in order, the main window's creation handler run through
// the dispatch point so that a failure in it is shown and the window stays up; then the
// settings files that may not be trusted are named.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/OtherWindows.h"
#include "app/SettingsRefusals.h"
#include "app/TForm1.h"
#include "settings/CallersList.h"

namespace zonbel {

struct Program {
  explicit Program(const MainWindowServices& services)
      : ownFeed_(services.feed ? nullptr
                               : std::make_unique<EventFeed>(services.loop, services.optIns,
                                                             EventFeedOutputs{services.warnings})),
        Form1(WithFeed(services, ownFeed_.get())),
        line_(services.line) {
    // The lock that an opening took over was some other program's: the log says so.
    line_.onStaleLockTakenOver = [this](int comNumber) {
      Form1.AddLogEntry(EventKind::LockTakenOver,
                        "Stale Lock Taken Over On COM" + std::to_string(comNumber));
    };
    services.loop.dispatch([this] { Form1.FormCreate(); });
    Refusals = ReportSettingsRefusals(Form1, services.warnings);
    readCallers(services.warnings);
    Form1.setOtherWindows(&Form2, &AboutBox);
  }
  ~Program() { line_.onStaleLockTakenOver = nullptr; }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // callers.conf beside ZONBEL.CFG, read with the settings (again at a reload, which keeps
  // the program); what it could not understand goes to the warnings.
  void readCallers(const std::function<void(const std::string& line)>& warnings) {
    CallersListRead read = ReadCallersList(Form1.ExePath);
    for (const std::string& problem : read.problems) {
      if (warnings)
        warnings(problem);
      else
        std::fprintf(stderr, "%s\n", problem.c_str());
    }
    Form1.setCallers(std::make_shared<const CallersList>(std::move(read.list)));
  }

 private:
  static MainWindowServices WithFeed(MainWindowServices services, EventFeed* own) {
    if (!services.feed) services.feed = own;
    return services;
  }
  // A run that brings no feed of its own (a test, a measurement) gets one for the program's
  // life; before the main window, which reports through it.
  std::unique_ptr<EventFeed> ownFeed_;

 public:
  TForm1 Form1;
  TForm2 Form2;
  TAboutBox AboutBox;
  // The refusals told at start-up, for the desktop's boxes.
  std::vector<std::string> Refusals;

 private:
  SerialLine& line_;
};

}  // namespace zonbel
