// The entry point: the application object, the three windows, the message loop. It takes no
// notice of its arguments and always returns 0.
#include <QApplication>
#include <exception>

#include "app/Program.h"
#include "comm/QtSerialLine.h"
#include "components/QtEventLoop.h"
#include "ui/QtApplication.h"
#include "ui/Windows.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  zonbel::QtEventLoop loop;
  zonbel::ui::QtApplication application(loop);
  loop.setExceptionDisplay([&](const std::exception& e) { application.ShowException(e); });
  // Start-up runs under one guard: a failure that leaves it is shown, and the program ends.
  loop.dispatch([&] {
    zonbel::QtSerialLine line(loop, QCoreApplication::applicationDirPath().toStdString());
    zonbel::ProgramWide programWide;
    zonbel::Program program({loop, application, line, programWide});
    zonbel::ui::Windows windows(program, loop, application);
    windows.showMainWindow();
    loop.exec();
  });
  return 0;
}
