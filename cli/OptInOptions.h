#pragma once
// The two opt-in settings as the user gives them: --modem-init STRING and --on-event PROGRAM
// on the command line, or ModemInit and OnEvent in zonbel.ini beside ZONBEL.CFG. The command
// line wins, a value given there empty included. Neither given: nothing is sent beyond "AT"
// and no program runs.
#include "app/OptInSettings.h"
#include "cli/CommandLine.h"
#include "settings/ConfigPath.h"

namespace zonbel {

OptInSettings ResolveOptIns(const ProgramOptions& commandLine, const ExePathParts& configFolder);

}  // namespace zonbel
