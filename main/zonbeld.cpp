// The windowless program: the same watch as `zonbel --headless`, built without the windows, so
// that it links Qt Core and Serial Port only and a machine without a desktop needs nothing
// more.
#include "app/HeadlessMain.h"
#include "cli/CommandLineAnswer.h"

int main(int argc, char** argv) {
  const zonbel::CommandLine command =
      zonbel::ReadCommandLine(argc, argv, zonbel::ProgramKind::Daemon);
  if (auto answered = zonbel::AnswerCommandLine(argc, argv, command)) return *answered;
  return zonbel::RunHeadless(argc, argv, command.options);
}
