#pragma once
// The settings command as a program: `--set NAME=VALUE ...` or `--show-settings` on either
// program, with no window and no display. Prints the six settings on standard output, or one
// line on standard error; returns the exit code.
#include "cli/CommandLine.h"

namespace zonbel {

int RunSettingsProgram(int argc, char** argv, const ProgramOptions& options);

}  // namespace zonbel
