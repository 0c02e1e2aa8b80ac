#include "cli/OptInOptions.h"

#include "settings/ProgramIni.h"

namespace zonbel {

OptInSettings ResolveOptIns(const ProgramOptions& commandLine, const ExePathParts& configFolder) {
  ProgramIniSettings ini = ReadProgramIni(configFolder);
  return {ChosenSetting(commandLine.modemInit, ini.modemInit),
          ChosenSetting(commandLine.onEvent, ini.onEvent),
          ChosenSetting(commandLine.onEventTypes, ini.onEventTypes),
          ChosenSetting(commandLine.mqtt, ini.mqtt)};
}

}  // namespace zonbel
