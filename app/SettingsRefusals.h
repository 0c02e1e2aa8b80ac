#pragma once
// Telling the user, once at start-up, which files of the settings folder the trust rule
// refused: each whole line goes to standard error, its short form into the call log; the
// desktop program also shows each whole line in a box.
#include <functional>
#include <string>
#include <vector>

#include "app/TForm1.h"

namespace zonbel {

// Writes each refusal for the main window's settings folder to `warnings` (the program's sink
// for warnings, which marks them for the journal; standard error when none) and the log;
// returns the whole lines for the boxes.
std::vector<std::string> ReportSettingsRefusals(
    TForm1& form, const std::function<void(const std::string& line)>& warnings);

}  // namespace zonbel
