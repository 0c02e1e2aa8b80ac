// The windowless program run by root on a settings folder that another user owns: the event
// program its zonbel.ini names is not run, and the refusals are told on standard error. With
// its ZONBEL.CFG refused too, the program has no settings and does not watch at all. The same
// folder owned by root runs it, as the measure of what "not run" means.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/integration/ProgramProcess.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

namespace fs = std::filesystem;

uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

// The processes whose parent is `pid` (read from /proc/*/stat).
std::vector<pid_t> ChildPidsOf(qint64 pid) {
  std::vector<pid_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');  // the name in brackets may hold spaces
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == pid)
      children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
  }
  return children;
}

int ChildrenOf(qint64 pid) { return static_cast<int>(ChildPidsOf(pid).size()); }

// The environment the tests start zonbeld in: no display to reach.
QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  return environment;
}

struct TrustProcess : ::testing::Test {
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the case is root on another user's folder";
    ::chmod(tempDir.path().c_str(), 0755);
    fs::create_directory(settings);
    fs::create_directory(tools);
    ASSERT_EQ(::mkfifo((tools / "never").c_str(), 0600), 0);
    // The event program leaves a mark and stays until the watch ends, so that a run of it can
    // be seen.
    std::ofstream(tools / "event") << "#!/bin/sh\ntouch " << (tools / "ran").string()
                                   << "\nexec cat " << (tools / "never").string() << "\n";
    ::chmod((tools / "event").c_str(), 0755);
    std::ofstream(settings / "zonbel.ini") << "OnEvent=" << (tools / "event").string() << "\n";
    fs::create_symlink(settings / "no-modem", settings / "COM2");
    ProgramProcess make(loop,
                        arguments() << "--set"
                                    << "port=2",
                        WithoutDisplay(), ZONBELD_PROGRAM);
    ASSERT_EQ(make.finish(), 0) << make.err();
  }
  QStringList arguments() const {
    return {"--config-dir", QString::fromStdString(settings.string())};
  }
  void ownSettingsBy(uid_t owner) {
    for (const fs::path& path : {settings, settings / "zonbel.ini", settings / "ZONBEL.CFG"})
      ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::lchown((settings / "COM2").c_str(), owner, owner), 0);
  }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-trust-process"};
  fs::path settings = tempDir.path() / "settings", tools = tempDir.path() / "tools";
};

TEST_F(TrustProcess, RootDoesNotRunTheEventProgramOfAFolderAnotherUserOwns) {
  ownSettingsBy(NobodyUid());
  ProgramProcess zonbeld(loop, arguments(), WithoutDisplay(), ZONBELD_PROGRAM);
  const std::string why = settings.string() + " is owned by user " + std::to_string(NobodyUid()) +
                          ", neither you nor root\n";
  // A refused ZONBEL.CFG is no settings: the program says so and ends without watching.
  ASSERT_TRUE(zonbeld.errHas("so the line is not watched")) << zonbeld.err();
  EXPECT_EQ(zonbeld.finish(), 78);
  EXPECT_FALSE(fs::exists(tools / "ran"));
  EXPECT_NE(zonbeld.err().find("zonbeld: ZONBEL.CFG refused (read as missing, never written): " +
                               why.substr(0, why.size() - 1) + ", so the line is not watched"),
            std::string::npos)
      << zonbeld.err();
}

TEST_F(TrustProcess, RootDoesNotRunTheEventProgramOfAZonbelIniAnotherUserOwns) {
  ownSettingsBy(0);
  ASSERT_EQ(::chown((settings / "zonbel.ini").c_str(), NobodyUid(), NobodyUid()), 0);
  ProgramProcess zonbeld(loop, arguments(), WithoutDisplay(), ZONBELD_PROGRAM);
  ASSERT_TRUE(zonbeld.errHas("ie_BadId - Specified comport doesn't exist.\n")) << zonbeld.err();
  EXPECT_EQ(ChildrenOf(zonbeld.pid()), 0);
  EXPECT_FALSE(fs::exists(tools / "ran"));
  const std::string why = (settings / "zonbel.ini").string() + " is owned by user " +
                          std::to_string(NobodyUid()) + ", neither you nor root\n";
  EXPECT_NE(zonbeld.err().find("zonbel.ini refused (ignored): " + why), std::string::npos)
      << zonbeld.err();
  EXPECT_TRUE(zonbeld.outHas("zonbel.ini Refused, Others Could Change It\n")) << zonbeld.out();
}

TEST_F(TrustProcess, TheSameFolderOwnedByRootRunsIt) {
  ownSettingsBy(0);
  ProgramProcess zonbeld(loop, arguments(), WithoutDisplay(), ZONBELD_PROGRAM);
  ASSERT_TRUE(zonbeld.errHas("ie_BadId - Specified comport doesn't exist.\n")) << zonbeld.err();
  EXPECT_GE(ChildrenOf(zonbeld.pid()), 1);
  EXPECT_EQ(zonbeld.err().find("refused"), std::string::npos) << zonbeld.err();
  // Stopped, it leaves no event program behind (the program waits on a FIFO for ever).
  const std::vector<pid_t> children = ChildPidsOf(zonbeld.pid());
  EXPECT_EQ(zonbeld.endWith(SIGTERM), 0) << zonbeld.err();
  for (pid_t child : children)
    EXPECT_TRUE(WaitForState(loop, [child] { return ::kill(child, 0) != 0; })) << child;
}

}  // namespace
}  // namespace zonbel::test
