#pragma once
// Start-up: the three windows, made in order, the main window's creation handler run through
// the dispatch point so that a failure in it is shown and the window stays up; then the
// settings files that may not be trusted are named.
#include <string>
#include <vector>

#include "app/OtherWindows.h"
#include "app/SettingsRefusals.h"
#include "app/TForm1.h"

namespace zonbel {

struct Program {
  explicit Program(const MainWindowServices& services) : Form1(services) {
    services.loop.dispatch([this] { Form1.FormCreate(); });
    Refusals = ReportSettingsRefusals(Form1);
    Form1.setOtherWindows(&Form2, &AboutBox);
  }
  TForm1 Form1;
  TForm2 Form2;
  TAboutBox AboutBox;
  // The refusals told at start-up, for the desktop's boxes.
  std::vector<std::string> Refusals;
};

}  // namespace zonbel
