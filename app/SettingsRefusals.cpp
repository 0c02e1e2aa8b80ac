#include "app/SettingsRefusals.h"

#include <cstdio>

#include "settings/SettingsTrust.h"

namespace zonbel {

std::vector<std::string> ReportSettingsRefusals(TForm1& form) {
  std::vector<std::string> lines = SettingsRefusals(form.ExePath);
  for (const std::string& line : lines) {
    std::fprintf(stderr, "%s\n", line.c_str());
    form.AddLogEntry(line);
  }
  return lines;
}

}  // namespace zonbel
