/*
 * Runs the settings command from start to exit code: finds the folder from the program's own path
 * and the options, applies the assignments, then prints the outcome.
 */
#include "cli/SettingsMain.h"

#include <cstdio>

#include "cli/ProgramFile.h"
#include "cli/SettingsCommand.h"
#include "settings/ConfigPath.h"

namespace zonbel {

int RunSettingsProgram(int argc, char** argv, const ProgramOptions& options) {
  ExePathParts folder = ChooseConfigFolder(ProgramFilePath(argc > 0 ? argv[0] : nullptr),
                                           options.configDir, SystemConfigFolderProbe());
  SettingsCommandResult result = RunSettingsCommand(folder, options.settingsToSet);
  // No else here: a note can accompany the settings.
  if (!result.error.empty())
    std::fprintf(stderr, "%s: %s\n", ProgramName(options.program), result.error.c_str());
  for (const std::string& line : result.out) std::printf("%s\n", line.c_str());
  return result.exitCode;
}

}  // namespace zonbel
