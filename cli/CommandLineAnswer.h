#pragma once
// What either program does with its command line before it watches: the help, the version,
// a refusal, the settings command and the call list answer and end the program; a command line to
// run on gives nothing, and the program goes on to watch.
#include <optional>

#include "cli/CommandLine.h"

namespace zonbel {

// Reads the arguments (the program's name first) for `kind`.
CommandLine ReadCommandLine(int argc, char** argv, ProgramKind kind);

// The exit code when the command line is answered without watching; nothing to run on.
// The program is named as the command line was read for it.
std::optional<int> AnswerCommandLine(int argc, char** argv, const CommandLine& command);

}  // namespace zonbel
