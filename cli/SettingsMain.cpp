#include "cli/SettingsMain.h"

#include <QCoreApplication>
#include <cstdio>

#include "cli/SettingsCommand.h"
#include "settings/ConfigPath.h"

namespace zonbel {

int RunSettingsProgram(int argc, char** argv, const ProgramOptions& options) {
  // The application object only names the program's file, which the settings folder follows.
  QCoreApplication qapp(argc, argv);
  ExePathParts folder = ChooseConfigFolder(QCoreApplication::applicationFilePath().toStdString(),
                                           options.configDir, SystemConfigFolderProbe());
  SettingsCommandResult result = RunSettingsCommand(folder, options.settingsToSet);
  if (!result.error.empty())
    std::fprintf(stderr, "%s: %s\n", ProgramName(options.program), result.error.c_str());
  for (const std::string& line : result.out) std::printf("%s\n", line.c_str());
  return result.exitCode;
}

}  // namespace zonbel
