// The windowless program: the same watch as `zonbel --headless`, built without the windows and
// without Qt: its loop is epoll's, its serial line termios', so a machine without a desktop
// needs nothing more than the C++ library, libmosquitto (loaded only with --mqtt) and SQLite.
#include "cli/CommandLineAnswer.h"
#include "components/PosixEventLoop.h"
#include "service/HeadlessMain.h"

int main(int argc, char** argv) {
  const zonbel::CommandLine command =
      zonbel::ReadCommandLine(argc, argv, zonbel::ProgramKind::Daemon);
  if (auto answered = zonbel::AnswerCommandLine(argc, argv, command)) return *answered;
  zonbel::PosixEventLoop loop;
  return zonbel::RunHeadless(loop, command.options);
}
