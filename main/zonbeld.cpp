// The windowless program: the same watch as `zonbel --headless`, built without the windows, so
// that it links Qt Core and Serial Port only and a machine without a desktop needs nothing
// more.
#include <QStringList>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/HeadlessMain.h"
#include "app/SettingsMain.h"

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const zonbel::CommandLine command =
      zonbel::ParseCommandLine(arguments, zonbel::ProgramKind::Daemon);
  switch (command.action) {
    case zonbel::CommandLine::Action::ShowHelp:
    case zonbel::CommandLine::Action::ShowVersion:
      std::printf("%s\n", command.text.c_str());
      return 0;
    case zonbel::CommandLine::Action::Refuse:
      std::fprintf(stderr, "zonbeld: %s\nTry 'zonbeld --help'.\n", command.text.c_str());
      return 1;
    case zonbel::CommandLine::Action::Settings:
      return zonbel::RunSettingsProgram(argc, argv, command.options);
    case zonbel::CommandLine::Action::Run:
      break;
  }
  return zonbel::RunHeadless(argc, argv, command.options);
}
