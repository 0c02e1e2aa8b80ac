#include "app/HeadlessMain.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "app/HeadlessApplication.h"
#include "app/HeadlessWatch.h"
#include "app/OptInOptions.h"
#include "app/Program.h"
#include "app/StopSignals.h"
#include "comm/QtSerialLine.h"
#include "components/QtEventLoop.h"
#include "settings/ConfigPath.h"

namespace zonbel {

namespace {

// One line and its line break, out at once: a journal or a pipe sees each as it happens.
void WriteLine(std::FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

int RunHeadless(int argc, char** argv, const ProgramOptions& options) {
  QCoreApplication qapp(argc, argv);
  // A reader that went away (a closed pipe) must not end the watch.
  std::signal(SIGPIPE, SIG_IGN);
  QtEventLoop loop;
  HeadlessApplication application(loop, QCoreApplication::applicationFilePath().toStdString(),
                                  [](std::string_view line) { WriteLine(stderr, line); });
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  loop.dispatch([&] {
    ExePathParts folder =
        ChooseConfigFolder(application.ExeName(), options.configDir, SystemConfigFolderProbe());
    QtSerialLine line(loop, folder.drive + folder.directory);
    ProgramWide programWide;
    Program program(
        {loop, application, line, programWide, folder, ResolveOptIns(options, folder)});
    TForm1& form = program.Form1;
    application.setDeviceInConcern([&] {
      // The device opened (or lost), not where the COMn link may point by now.
      int n = form.ApdComPort1.ComNumber();
      if (n <= 0) return std::string();
      return line.lastDevice().empty() ? line.devicePath(n) : line.lastDevice();
    });
    HeadlessWatch watch(loop, form, [](std::string_view text) { WriteLine(stdout, text); });
    StopSignals stopSignals(loop, [&] { form.Exit1Click(); });
    watch.start();
    loop.exec();
    application.setDeviceInConcern(nullptr);
  });
  return 0;
}

}  // namespace zonbel
