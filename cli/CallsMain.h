#pragma once
// `--calls [N]` and `--calls --json` as a program, on either program: the last calls of the
// call history, from the file that the watch writes (read only, while it writes on), with no
// window and no watch. Prints them on standard output, or why not on standard error.
#include <functional>
#include <iosfwd>
#include <string>

#include "cli/CommandLine.h"
#include "settings/ConfigPath.h"

namespace zonbel {

// Prints the last `count` calls of the history in `path`, newest last: a table, or one JSON
// object a line. Returns the exit code: 0, or 1 with the reason on `err`.
using CallsPrinter = std::function<int(const std::string& path, int count, bool json,
                                       std::ostream& out, std::ostream& err)>;

// Finds the history's file as the watch would (the command line, zonbel.ini in `folder`, the
// state folder) and has `print` print it; without one, says so and returns 1.
int ShowCalls(const ProgramOptions& options, const ExePathParts& folder, const char* stateDirectory,
              const CallsPrinter& print, std::ostream& out, std::ostream& err);

int RunCallsProgram(int argc, char** argv, const ProgramOptions& options);

}  // namespace zonbel
