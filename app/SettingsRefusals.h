#pragma once
// Telling the user, once at start-up, which files of the settings folder the trust rule
// refused: each line goes to standard error and into the call log; the desktop program also
// shows each in a box.
#include <string>
#include <vector>

#include "app/TForm1.h"

namespace zonbel {

// Writes each refusal for the main window's settings folder to standard error and the log;
// returns them for the box.
std::vector<std::string> ReportSettingsRefusals(TForm1& form);

}  // namespace zonbel
