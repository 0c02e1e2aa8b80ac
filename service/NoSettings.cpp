/*
 * Builds the message for a start without usable settings, filling program name and folder into
 * both suggested commands.
 */
#include "service/NoSettings.h"

namespace zonbel {

std::string NoSettingsLine(const std::string& why, const ExePathParts& folder,
                           ProgramKind program) {
  const std::string name = ProgramName(program);
  const std::string dir = folder.drive + folder.directory;
  // `why` runs straight into a comma, so it reads best without a full stop.
  return name + ": " + why + ", so the line is not watched; make the settings with '" + name +
         " --config-dir " + dir + " --set number=PAGER message=999-Time port=N' (or in the " +
         "desktop program, zonbel --config-dir " + dir + ")";
}

}  // namespace zonbel
