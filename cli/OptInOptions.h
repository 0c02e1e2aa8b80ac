#pragma once
// The opt-in settings as the user gives them: --modem-init STRING, --on-event PROGRAM and the
// others on the command line, or ModemInit, OnEvent and the others in zonbel.ini beside
// ZONBEL.CFG. The command line wins, a value given there empty included. Neither given:
// nothing is sent beyond "AT", no program runs, no broker is told and no history is kept
// (except the windowless program's, see HistoryPath).
#include <functional>
#include <string>

#include "app/OptInSettings.h"
#include "cli/CommandLine.h"
#include "settings/ConfigPath.h"
#include "settings/ProgramIni.h"

namespace zonbel {

// Where a line about zonbel.ini goes (a value it cannot take); standard error when none.
using OptInWarnings = std::function<void(const std::string& line)>;

OptInSettings ResolveOptIns(const ProgramOptions& commandLine, const ProgramIniSettings& ini,
                            const OptInWarnings& warnings = {});
// The same with the folder's zonbel.ini.
OptInSettings ResolveOptIns(const ProgramOptions& commandLine, const ExePathParts& configFolder,
                            const OptInWarnings& warnings = {});

}  // namespace zonbel
