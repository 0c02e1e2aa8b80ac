/*
 * Hands each refused file's line to the warnings, the log and the caller.
 */
#include "app/SettingsRefusals.h"

#include <cstdio>

#include "settings/SettingsTrust.h"

namespace zonbel {

std::vector<std::string> ReportSettingsRefusals(
    TForm1& form, const std::function<void(const std::string& line)>& warnings) {
  std::vector<std::string> lines;
  for (const SettingsRefusal& refusal : SettingsRefusals(form.ExePath)) {
    if (warnings)
      warnings(refusal.line);
    else
      std::fprintf(stderr, "%s\n", refusal.line.c_str());
    // The form drops entries until FormCreate has made its CallLog, so this runs after it.
    form.AddLogEntry(EventKind::SettingsRefused, refusal.logMessage);
    lines.push_back(refusal.line);
  }
  return lines;
}

}  // namespace zonbel
