// The windowless program: the same watch as `zonbel --headless`, built without the windows, so
// that it links Qt Core and Serial Port only and a machine without a desktop needs nothing
// more.
#include <QCoreApplication>

#include "cli/CommandLineAnswer.h"
#include "components/QtEventLoop.h"
#include "service/HeadlessMain.h"

int main(int argc, char** argv) {
  const zonbel::CommandLine command =
      zonbel::ReadCommandLine(argc, argv, zonbel::ProgramKind::Daemon);
  if (auto answered = zonbel::AnswerCommandLine(argc, argv, command)) return *answered;
  QCoreApplication qapp(argc, argv);  // the serial line's and the loop's notifiers run on it
  zonbel::QtEventLoop loop;
  return zonbel::RunHeadless(loop, command.options);
}
