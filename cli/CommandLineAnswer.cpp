/*
 * Settles a parsed command line. Help, version and refusals print the text carried in the command,
 * while the settings and calls actions pass the raw arguments and the options on to their own
 * programs.
 */
#include "cli/CommandLineAnswer.h"

#include <cstdio>

#include "cli/CallsMain.h"
#include "cli/SettingsMain.h"

namespace zonbel {

CommandLine ReadCommandLine(int argc, char** argv, ProgramKind kind) {
  return ParseCommandLine(argc, argv, kind);
}

std::optional<int> AnswerCommandLine(int argc, char** argv, const CommandLine& command) {
  const ProgramKind kind = command.options.program;
  switch (command.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
      std::printf("%s\n", command.text.c_str());
      return 0;
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", ProgramName(kind), command.text.c_str(),
                   ProgramName(kind));
      return 1;
    case CommandLine::Action::Settings:
      return RunSettingsProgram(argc, argv, command.options);
    case CommandLine::Action::ShowCalls:
      std::fflush(stdout);  // the calls go through the C++ streams
      return RunCallsProgram(argc, argv, command.options);
    case CommandLine::Action::Run:
      break;
  }
  // No value rather than 0, which is the exit code of an answered help or version.
  return std::nullopt;
}

}  // namespace zonbel
