#include "app/SettingsRefusals.h"

#include <cstdio>

#include "settings/SettingsTrust.h"

namespace zonbel {

std::vector<std::string> ReportSettingsRefusals(TForm1& form) {
  std::vector<std::string> lines;
  for (const SettingsRefusal& refusal : SettingsRefusals(form.ExePath)) {
    std::fprintf(stderr, "%s\n", refusal.line.c_str());
    form.AddLogEntry(refusal.logMessage);
    lines.push_back(refusal.line);
  }
  return lines;
}

}  // namespace zonbel
