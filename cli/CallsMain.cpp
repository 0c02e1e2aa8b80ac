/*
 * Answers --calls in two steps: RunCallsProgram gathers the config folder, the environment and the
 * standard streams, and ShowCalls resolves the settings, finds the history file and hands it to
 * the printer. Printer, streams and state folder all come in as parameters, so ShowCalls can run
 * with others in their place.
 */
#include "cli/CallsMain.h"

#include <cstdlib>
#include <iostream>

#include "cli/HistoryPath.h"
#include "cli/OptInOptions.h"
#include "cli/ProgramFile.h"
#include "notify/CallHistoryPrint.h"

namespace zonbel {

int ShowCalls(const ProgramOptions& options, const ExePathParts& folder, const char* stateDirectory,
              const CallsPrinter& print, std::ostream& out, std::ostream& err) {
  const OptInSettings optIns =
      ResolveOptIns(options, folder, [&](const std::string& line) { err << line << "\n"; });
  const std::string path = HistoryPath(optIns, options.program, stateDirectory);
  // Without a path the printer is not called and `out` stays empty.
  if (path.empty()) {
    err << ProgramName(options.program)
        << ": no call history is kept: give --history FILE, or History=FILE in zonbel.ini\n";
    return 1;
  }
  return print(path, options.calls, options.json, out, err);
}

int RunCallsProgram(int argc, char** argv, const ProgramOptions& options) {
  // argc may be 0, and then there is no program name to pass on.
  ExePathParts folder = ChooseConfigFolder(ProgramFilePath(argc > 0 ? argv[0] : nullptr),
                                           options.configDir, SystemConfigFolderProbe());
  const CallsPrinter print = PrintCalls;
  return ShowCalls(options, folder, std::getenv("STATE_DIRECTORY"), print, std::cout, std::cerr);
}

}  // namespace zonbel
