// The built program as a user or a service manager starts it: the command line, no display,
// the headless program through a ring-to-page cycle against the modem simulator, and the
// signals that end it as Exit does (dial abandoned, port closed, lock removed, exit code 0).
#include <gtest/gtest.h>

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/ConfigFile.h"
#include "tests/integration/ProgramProcess.h"
#include "tests/support/ModemSimProcess.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

class ProgramProcessTest : public ::testing::Test {
 protected:
  // A ZONBEL.CFG for a quick cycle: 1 ring, 0 minutes, 1 second after dialling, port 2.
  void writeQuickSettings() {
    SettingsRecord record = DefaultSettings();
    record.CfgRings = 1;
    record.CfgMinutes = 0;
    record.CfgSeconds = 1;
    SaveConfig(SplitExePath((folder / "x").string()), record);
  }
  QStringList headless() const {
    return {"--headless", "--config-dir", QString::fromStdString(folder.string())};
  }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-process"};
  std::filesystem::path folder = tempDir.path();
};

TEST_F(ProgramProcessTest, VersionHelpAndARefusedCommandLine) {
  ProgramProcess version(loop, {"--version"});
  EXPECT_EQ(version.finish(), 0);
  EXPECT_EQ(version.out(), "zonbel 2.0\n");
  ProgramProcess help(loop, {"--help"});
  EXPECT_EQ(help.finish(), 0);
  EXPECT_NE(help.out().find("--config-dir <DIR>"), std::string::npos);
  ProgramProcess wrong(loop, {"--nonsense"});
  EXPECT_EQ(wrong.finish(), 1);
  EXPECT_EQ(wrong.err(), "zonbel: Unknown option 'nonsense'.\nTry 'zonbel --help'.\n");
}

TEST_F(ProgramProcessTest, WithoutADisplayTheWindowsRefuseInOneLineNamingHeadless) {
  QProcessEnvironment none = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) none.remove(name);
  QProcessEnvironment unreachable = none;
  unreachable.insert("DISPLAY", ":93");  // no server there
  for (const auto& environment : {none, unreachable}) {
    ProgramProcess program(loop, {"--config-dir", QString::fromStdString(folder.string())},
                           environment);
    EXPECT_EQ(program.finish(), 1);
    EXPECT_EQ(program.err(),
              "zonbel: no display to show the windows on; use --headless to run without windows\n");
  }
}

TEST_F(ProgramProcessTest, HeadlessPagesAfterARingAndSigtermAbandonsTheDialAndEndsCleanly) {
  writeQuickSettings();
  ModemSimProcess sim(loop, folder / "COM2", {"--dial", "ask"});
  ASSERT_TRUE(sim.started());
  QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
  noDisplay.remove("DISPLAY");
  noDisplay.remove("QT_QPA_PLATFORM");
  ProgramProcess program(loop, headless(), noDisplay);
  ASSERT_TRUE(sim.waitForEvent("CMD", "AT")) << program.out() << program.err();
  ASSERT_TRUE(program.outHas("Zonbel Initiated\n"));
  sim.command("ring");
  ASSERT_TRUE(sim.waitForEvent("DIAL"));
  ASSERT_TRUE(program.outHas("Dialed Pager\n"));
  EXPECT_EQ(LocksHeldBy(program.pid()), 1);
  qint64 pid = program.pid();

  EXPECT_EQ(program.endWith(SIGTERM), 0);
  EXPECT_TRUE(sim.waitForEvent("CANCEL"));
  EXPECT_EQ(LocksHeldBy(pid), 0);
  EXPECT_EQ(program.err(), "");
  // Every line as the log window shows it: a space, the 24-character time, two spaces, text.
  std::istringstream lines(program.out());
  std::vector<std::string> messages;
  for (std::string l; std::getline(lines, l);) {
    ASSERT_GT(l.size(), 27u) << l;
    EXPECT_EQ(l.substr(0, 1) + l.substr(25, 2), "   ") << l;
    messages.push_back(l.substr(27));
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"Zonbel Initiated", "Countdown Initiated",
                                                "Dialed Pager"}));
}

// SIGHUP reads the settings again (see the service's tests).
TEST_F(ProgramProcessTest, EachStopSignalEndsTheWatchWithCodeZeroAndNoLockLeft) {
  writeQuickSettings();
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ModemSimProcess sim(loop, folder / "COM2", {});
    ASSERT_TRUE(sim.started());
    // A display that cannot be reached changes nothing: the headless program never tries one.
    QProcessEnvironment unreachableDisplay = QProcessEnvironment::systemEnvironment();
    unreachableDisplay.insert("DISPLAY", ":93");
    unreachableDisplay.remove("QT_QPA_PLATFORM");
    ProgramProcess program(loop, headless(), unreachableDisplay);
    ASSERT_TRUE(sim.waitForEvent("CMD", "AT"));
    ASSERT_TRUE(WaitForState(loop, [&] { return LocksHeldBy(program.pid()) == 1; }));
    qint64 pid = program.pid();
    EXPECT_EQ(program.endWith(signal), 0);
    EXPECT_EQ(LocksHeldBy(pid), 0);
    EXPECT_EQ(program.err(), "");
  }
}

TEST_F(ProgramProcessTest, HeadlessWithAnUnopenablePortSaysSoWithTheDeviceAndKeepsRunning) {
  writeQuickSettings();
  std::filesystem::create_symlink(folder / "no-such-modem", folder / "COM2");
  ProgramProcess program(loop, headless());
  std::string device = (folder / "COM2").string();
  ASSERT_TRUE(program.errHas("ie_BadId - Specified comport doesn't exist.\n"));
  EXPECT_EQ(program.err(), device + ": Bummer, You Must Have Picked A Wrong Port...\n" + device +
                               ": ie_BadId - Specified comport doesn't exist.\n");
  EXPECT_EQ(program.endWith(SIGTERM), 0);
}

// SIGHUP too: a closed terminal ends the windows as it always has.
TEST_F(ProgramProcessTest, TheWindowsEndWithCodeZeroOnSigtermAndSighup) {
  QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
  offscreen.insert("QT_QPA_PLATFORM", "offscreen");
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    ProgramProcess program(loop, {"--config-dir", QString::fromStdString(folder.string())},
                           offscreen);
    // The program is up once it catches SIGTERM itself.
    ASSERT_TRUE(WaitForState(loop, [&] { return CatchesSigterm(program.pid()); }));
    EXPECT_EQ(program.endWith(signal), 0);
  }
}

}  // namespace
}  // namespace zonbel::test
