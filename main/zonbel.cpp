// The entry point. The command line comes first: --help and --version answer and end,
// --headless runs without windows. Otherwise the application object, the three windows and
// the message loop, as always; without a display a one-line error instead of Qt's abort.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "app/DisplayCheck.h"
#include "app/EventFeed.h"
#include "app/Program.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineAnswer.h"
#include "cli/HistoryPath.h"
#include "cli/OptInOptions.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "service/HeadlessMain.h"
#include "service/StopSignals.h"
#include "settings/ConfigPath.h"
#include "ui/QtApplication.h"
#include "ui/Windows.h"

namespace {

// Qt ends the process with a fatal message when a named display cannot be reached; say it in
// one line, as for no display at all, and end with 1 instead of an abort.
QtMessageHandler g_qtHandler = nullptr;
void RefuseUnreachableDisplay(QtMsgType type, const QMessageLogContext& context,
                              const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", zonbel::NoDisplayText().c_str());
    std::_Exit(1);
  }
  // The platform's own words on the failed connection would come before that line.
  if (context.category && std::string_view(context.category).rfind("qt.qpa", 0) == 0) return;
  if (g_qtHandler) g_qtHandler(type, context, message);
}

int RunDesktop(int argc, char** argv, const zonbel::ProgramOptions& options) {
  if (!zonbel::DisplayNamed()) {
    std::fprintf(stderr, "%s\n", zonbel::NoDisplayText().c_str());
    return 1;
  }
  g_qtHandler = qInstallMessageHandler(RefuseUnreachableDisplay);
  QApplication qapp(argc, argv);
  qInstallMessageHandler(g_qtHandler);
  zonbel::QtEventLoop loop;
  zonbel::ui::QtApplication application(loop);
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  // Start-up runs under one guard: a failure that leaves it is shown, and the program ends.
  loop.dispatch([&] {
    zonbel::ExePathParts folder = zonbel::ChooseConfigFolder(
        application.ExeName(), options.configDir, zonbel::SystemConfigFolderProbe());
    zonbel::TermiosSerialLine line(loop, folder.drive + folder.directory);
    zonbel::ProgramWide programWide;
    const zonbel::OptInSettings optIns = zonbel::ResolveOptIns(options, folder);
    // The run's event feed: what happens goes out through it for as long as the program runs.
    zonbel::EventFeed feed(loop, optIns);
    feed.openHistory(zonbel::HistoryPath(optIns, options.program, nullptr));
    zonbel::Program program({loop, application, line, programWide, folder, optIns, nullptr, &feed});
    zonbel::ui::Windows windows(program, loop, application);
    zonbel::StopSignals stopSignals(loop, [&] { program.Form1.Exit1Click(); });
    windows.showMainWindow();
    loop.post(
        [&] {
          for (const std::string& refused : program.Refusals)
            application.MessageBox(refused, application.Title(), zonbel::MessageIcon::Stop);
        },
        "settings refused");
    loop.exec();
  });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const zonbel::CommandLine command =
      zonbel::ReadCommandLine(argc, argv, zonbel::ProgramKind::Desktop);
  if (auto answered = zonbel::AnswerCommandLine(argc, argv, command)) return *answered;
  if (command.options.headless) {
    QCoreApplication qapp(argc, argv);  // Qt's core only: no display is ever opened
    zonbel::QtEventLoop loop;
    return zonbel::RunHeadless(loop, command.options);
  }
  return RunDesktop(argc, argv, command.options);
}
