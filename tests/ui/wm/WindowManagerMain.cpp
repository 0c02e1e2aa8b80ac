// The window-manager tests run Qt's real windows on a virtual X display (Xvfb) with a real
// window manager (openbox), which puts a frame round every window. The test program starts
// both itself and ends them with itself; where either is missing, every test is skipped.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

#include "tests/ui/wm/WindowManager.h"

// On X, Qt's platform plugin talks to D-Bus, whose library keeps memory to the end on purpose:
// no leak of the program's for the leak checker of a sanitized build.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer runtime looks for
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// A helper process that ends with the test program, however that ends.
std::unique_ptr<QProcess> startHelper(const QString& program, const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setStandardErrorFile(QProcess::nullDevice());
  process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process->start(program, arguments);
  if (!process->waitForStarted(zonbel::test::kHelperDeadlineMs)) return nullptr;
  return process;
}

// The helper's next line of output; empty when none came in time.
QString nextLine(QProcess& process) {
  while (!process.canReadLine())
    if (!process.waitForReadyRead(zonbel::test::kHelperDeadlineMs)) return {};
  return QString::fromLatin1(process.readLine()).trimmed();
}

// Whether the helper printed `expected` (after any other messages) in time.
bool printed(QProcess& process, const QString& expected) {
  for (QString line = nextLine(process); !line.isEmpty(); line = nextLine(process))
    if (line == expected) return true;
  return false;
}

struct VirtualDisplay {
  std::unique_ptr<QProcess> server;
  std::unique_ptr<QProcess> windowManager;
  QTemporaryDir config;  // openbox reads no one's own settings
  QString why;           // why there is none
};

void startDisplay(VirtualDisplay& display) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfb.isEmpty() || openbox.isEmpty()) {
    display.why = QStringLiteral("Xvfb or openbox is not installed");
    return;
  }
  // Xvfb writes its display number to the descriptor once clients may connect.
  display.server = startHelper(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                      QStringLiteral("-screen"), QStringLiteral("0"),
                                      QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                      QStringLiteral("tcp")});
  const QString number = display.server ? nextLine(*display.server) : QString();
  if (number.isEmpty()) {
    display.why = QStringLiteral("Xvfb did not start");
    return;
  }
  qputenv("DISPLAY", (QStringLiteral(":") + number).toLatin1());
  qputenv("XDG_CONFIG_HOME", display.config.path().toLocal8Bit());
  // openbox runs its start-up command once it manages the screen.
  display.windowManager =
      startHelper(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                            QStringLiteral("echo managing")});
  if (!display.windowManager || !printed(*display.windowManager, QStringLiteral("managing")))
    display.why = QStringLiteral("openbox did not start");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The build lists the tests to learn their names: that starts no display and no window
  // manager.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  VirtualDisplay display;
  startDisplay(display);
  zonbel::test::gNoWindowManager = display.why.toStdString();
  qputenv("QT_QPA_PLATFORM", display.why.isEmpty() ? "xcb" : "offscreen");
  qputenv("XDG_CACHE_HOME", ZONBEL_TEST_CACHE);  // the fonts made once: not in the home folder
  QApplication application(argc, argv);
  const int result = RUN_ALL_TESTS();
  return result;
}
