// zonbeld as the service manager runs it: no settings, no watching (exit 78); a page and
// SIGTERM; SIGHUP reading changed settings; the notify socket's READY, STATUS and WATCHDOG;
// the journal's priorities; a stop signal while the output is stuck.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "settings/ConfigFile.h"
#include "tests/integration/ProgramProcess.h"
#include "tests/support/ModemSimProcess.h"
#include "tests/support/MqttBroker.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

// A service manager's notify socket: a datagram socket the test binds; what arrives is kept.
class FakeNotifySocket {
 public:
  FakeNotifySocket(QtEventLoop& loop, const std::filesystem::path& path) : loop_(loop) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { loop_.dispatch([this] { readAll(); }); });
  }
  ~FakeNotifySocket() {
    notifier_.reset();
    ::close(fd_);
  }
  FakeNotifySocket(const FakeNotifySocket&) = delete;
  FakeNotifySocket& operator=(const FakeNotifySocket&) = delete;
  bool bound() const { return bound_; }
  // Waits for the `n`-th message that is `text`.
  bool got(const std::string& text, int n = 1) {
    return WaitFor(
        loop_, [&] { return count(text) >= n; }, kDeadline);
  }
  int count(const std::string& text) const {
    return static_cast<int>(std::count(messages.begin(), messages.end(), text));
  }
  std::vector<std::string> messages;  // one line of a message each

 private:
  void readAll() {
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) {
      std::string message(buffer, static_cast<std::size_t>(n));
      for (std::size_t at = 0; at <= message.size();) {
        std::size_t end = std::min(message.find('\n', at), message.size());
        if (end > at) messages.push_back(message.substr(at, end - at));
        at = end + 1;
      }
    }
  }
  QtEventLoop& loop_;
  int fd_ = -1;
  bool bound_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
};

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ServiceProcessTest : public ::testing::Test {
 protected:
  void writeSettings(int rings, int minutes = 0) {
    SettingsRecord record = DefaultSettings();
    record.CfgRings = rings;
    record.CfgMinutes = minutes;
    record.CfgSeconds = 1;
    SaveConfig(SplitExePath((folder / "x").string()), record);
  }
  QStringList service() const { return {"--config-dir", QString::fromStdString(folder.string())}; }
  QProcessEnvironment environment() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "NOTIFY_SOCKET", "JOURNAL_STREAM",
                             "WATCHDOG_USEC", "WATCHDOG_PID"})
      e.remove(name);
    return e;
  }
  // zonbeld as systemd starts it with its output to the journal: both streams go to `journal`
  // (made here), which JOURNAL_STREAM names. None when the file cannot be made.
  std::unique_ptr<ProgramProcess> startInTheJournal(const std::filesystem::path& journal) {
    std::ofstream{journal};
    struct stat info {};
    if (::stat(journal.c_str(), &info) != 0) return nullptr;
    QProcessEnvironment e = environment();
    e.insert("JOURNAL_STREAM", QString("%1:%2").arg(info.st_dev).arg(info.st_ino));
    return std::make_unique<ProgramProcess>(loop, service(), e, ZONBELD_PROGRAM, [&](QProcess& p) {
      p.setStandardOutputFile(QString::fromStdString(journal.string()), QIODevice::Append);
      p.setStandardErrorFile(QString::fromStdString(journal.string()), QIODevice::Append);
    });
  }
  // The environment as the service manager gives it: the test's notify socket named.
  QProcessEnvironment managed() const {
    QProcessEnvironment e = environment();
    e.insert("NOTIFY_SOCKET", QString::fromStdString((folder / "notify").string()));
    return e;
  }

  QtEventLoop loop;
  TempDir tempDir{"zonbel-service"};
  std::filesystem::path folder = tempDir.path();
};

TEST_F(ServiceProcessTest, WithoutSettingsNothingIsWatchedAndTheExitCodeIs78) {
  ModemSimProcess sim(loop, folder / "COM2", {});
  ASSERT_TRUE(sim.started());
  const std::string dir = folder.string() + "/";
  struct Case {
    const char* program;
    QStringList arguments;
    std::string name;
  } cases[] = {{ZONBELD_PROGRAM, service(), "zonbeld"},
               {ZONBEL_PROGRAM, service() << "--headless", "zonbel"}};
  FakeNotifySocket notify(loop, folder / "notify");
  ASSERT_TRUE(notify.bound());
  QProcessEnvironment managedEnvironment = managed();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notify.messages.clear();
    ProgramProcess program(loop, c.arguments, managedEnvironment, c.program);
    EXPECT_EQ(program.finish(), 78);
    // The service manager's status says it too, and the service is never ready.
    ASSERT_TRUE(WaitFor(
        loop, [&] { return !notify.messages.empty(); }, kDeadline));
    EXPECT_EQ("STATUS=" + program.err(), notify.messages.back() + "\n");
    EXPECT_EQ(notify.count("READY=1"), 0);
    EXPECT_EQ(program.err(), c.name + ": no " + dir + "ZONBEL.CFG, so the line is not watched; " +
                                 "make the settings with '" + c.name + " --config-dir " + dir +
                                 " --set number=PAGER message=999-Time port=N' (or in the " +
                                 "desktop program, zonbel --config-dir " + dir + ")\n");
    EXPECT_EQ(program.out(), "");
  }
  EXPECT_EQ(sim.count("CMD", "AT"), 0);
  // The command it names makes settings that it then watches with.
  ProgramProcess set(loop,
                     service() << "--set"
                               << "rings=1"
                               << "minutes=0",
                     environment(), ZONBELD_PROGRAM);
  EXPECT_EQ(set.finish(), 0) << set.err();
  EXPECT_EQ(set.out(),
            "rings=1\nminutes=0\nport=2\nnumber=853-1212\nseconds=15\nmessage=999-Time\n");
  ProgramProcess watching(loop, service(), environment(), ZONBELD_PROGRAM);
  EXPECT_TRUE(sim.waitForEvent("CMD", "AT")) << watching.err();
  EXPECT_EQ(watching.endWith(SIGTERM), 0);
}

// An emptied or cut-off ZONBEL.CFG would give the built-in pager number: at the start it
// counts as none.
TEST_F(ServiceProcessTest, AnEmptyOrShortSettingsFileAtTheStartIsNoSettings) {
  ModemSimProcess sim(loop, folder / "COM2", {});
  ASSERT_TRUE(sim.started());
  const std::string file = folder.string() + "/ZONBEL.CFG";
  for (int size : {0, 111}) {
    SCOPED_TRACE(size);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << std::string(static_cast<std::size_t>(size), '7');
    ProgramProcess program(loop, service(), environment(), ZONBELD_PROGRAM);
    EXPECT_EQ(program.finish(), 78);
    const std::string why =
        size == 0 ? file + " is empty" : file + " holds 111 bytes, not the 112 of its settings";
    EXPECT_EQ(program.err().rfind("zonbeld: " + why + ", so the line is not watched; ", 0), 0u)
        << program.err();
  }
  EXPECT_EQ(sim.count("CMD", "AT"), 0);
}

// A machine without a desktop needs no display library for it.
TEST_F(ServiceProcessTest, TheWindowlessProgramLinksNoDisplayLibrary) {
  QProcess ldd;
  ldd.start("ldd", {ZONBELD_PROGRAM});
  ASSERT_TRUE(ldd.waitForFinished(10000));
  const std::string libraries = ldd.readAllStandardOutput().toStdString();
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  for (const char* display : {"libQt6SerialPort", "libQt6Gui", "libQt6Widgets", "libQt6DBus",
                              "libX11", "libxcb", "libGL", "libEGL", "libOpenGL", "libwayland"})
    EXPECT_EQ(libraries.find(display), std::string::npos) << display;
}

TEST_F(ServiceProcessTest, PagesAfterARingAndSigtermAbandonsTheDial) {
  writeSettings(1);
  ModemSimProcess sim(loop, folder / "COM2", {"--dial", "ask"});
  ASSERT_TRUE(sim.started());
  ProgramProcess program(loop, service(), environment(), ZONBELD_PROGRAM);
  ASSERT_TRUE(sim.waitForEvent("CMD", "AT")) << program.err();
  sim.command("ring");
  ASSERT_TRUE(sim.waitForEvent("DIAL"));
  ASSERT_TRUE(program.outHas("Dialed Pager\n"));
  qint64 pid = program.pid();
  EXPECT_EQ(program.endWith(SIGTERM), 0);
  EXPECT_TRUE(sim.waitForEvent("CANCEL"));
  EXPECT_EQ(LocksHeldBy(pid), 0);
  EXPECT_EQ(program.err(), "");
}

// The call history outlives the program: a call paged by one run and one by the next are both
// in the file, and --calls (also while nothing runs) lists them, as a table and as JSON.
TEST_F(ServiceProcessTest, TheCallHistoryKeepsCallsAcrossARestart) {
  writeSettings(1);
  const std::string history = (folder / "calls.db").string();
  QStringList arguments = service();
  arguments << "--history" << QString::fromStdString(history);
  for (int run = 0; run < 2; ++run) {
    ModemSimProcess sim(loop, folder / "COM2", {"--dial", "nocarrier"});
    ASSERT_TRUE(sim.started());
    ProgramProcess program(loop, arguments, environment(), ZONBELD_PROGRAM);
    ASSERT_TRUE(sim.waitForEvent("CMD", "AT")) << program.err();
    sim.command("ring");
    ASSERT_TRUE(program.outHas("Pager Call Ended: No Carrier\n")) << program.err();
    EXPECT_EQ(program.endWith(SIGTERM), 0);
  }
  ProgramProcess table(loop, QStringList(arguments) << "--calls", environment(), ZONBELD_PROGRAM);
  EXPECT_EQ(table.finish(), 0) << table.err();
  std::istringstream rows(table.out());
  std::vector<std::string> lines;
  for (std::string line; std::getline(rows, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << table.out();  // the header and the two calls
  EXPECT_NE(lines[1].find("paged"), std::string::npos) << table.out();
  EXPECT_NE(lines[2].find("paged"), std::string::npos) << table.out();
  ProgramProcess json(loop,
                      QStringList(arguments) << "--calls"
                                             << "1"
                                             << "--json",
                      environment(), ZONBELD_PROGRAM);
  EXPECT_EQ(json.finish(), 0) << json.err();
  EXPECT_EQ(std::count(json.out().begin(), json.out().end(), '\n'), 1) << json.out();
  EXPECT_NE(json.out().find("\"paged\""), std::string::npos) << json.out();
}

// Armed with 2 rings, then 1 ring stored and SIGHUP: the next single ring pages.
TEST_F(ServiceProcessTest, SighupReadsChangedSettingsAndArmsWithThem) {
  writeSettings(2);
  ModemSimProcess sim(loop, folder / "COM2", {"--dial", "ask"});
  ASSERT_TRUE(sim.started());
  FakeNotifySocket notify(loop, folder / "notify");
  ASSERT_TRUE(notify.bound());
  QProcessEnvironment e = managed();
  ProgramProcess program(loop, service(), e, ZONBELD_PROGRAM);
  ASSERT_TRUE(notify.got("READY=1")) << program.err();
  writeSettings(1);
  ::kill(static_cast<pid_t>(program.pid()), SIGHUP);
  ASSERT_TRUE(notify.got("RELOADING=1"));
  ASSERT_TRUE(notify.got("READY=1", 2)) << program.err();
  EXPECT_TRUE(program.errHas("zonbeld: settings read again from " + folder.string() + "/\n"));
  EXPECT_TRUE(program.outHas("Settings Read Again\n"));
  // The same port: it stays open and armed.
  EXPECT_EQ(sim.count("CMD", "AT"), 1);
  sim.command("ring");
  ASSERT_TRUE(sim.waitForEvent("DIAL")) << program.out();
  EXPECT_TRUE(notify.got("STATUS= Dialing Pager"));
  EXPECT_EQ(program.endWith(SIGTERM), 0);
}

// SIGHUP with ZONBEL.CFG gone: the settings read before stay, and so does the watch with them
// (the port is not reopened).
TEST_F(ServiceProcessTest, SighupWithoutSettingsKeepsWatchingWithThoseReadBefore) {
  writeSettings(1);
  ModemSimProcess sim(loop, folder / "COM2", {"--dial", "ask"});
  ASSERT_TRUE(sim.started());
  FakeNotifySocket notify(loop, folder / "notify");
  ASSERT_TRUE(notify.bound());
  ProgramProcess program(loop, service(), managed(), ZONBELD_PROGRAM);
  ASSERT_TRUE(notify.got("READY=1")) << program.err();
  std::filesystem::remove(folder / "ZONBEL.CFG");
  ::kill(static_cast<pid_t>(program.pid()), SIGHUP);
  ASSERT_TRUE(notify.got("READY=1", 2)) << program.err();
  EXPECT_TRUE(program.errHas("; watching goes on with the settings read before\n"));
  EXPECT_EQ(sim.count("CMD", "AT"), 1);
  sim.command("ring");
  ASSERT_TRUE(sim.waitForEvent("DIAL")) << program.out();
  EXPECT_EQ(program.endWith(SIGTERM), 0);
}

// SIGHUP during the page's dial: the dial goes on to its end (a reload then would abandon it
// with a lone carriage return, as Exit does), and the settings are read after it.
TEST_F(ServiceProcessTest, ADialUnderWayFinishesBeforeTheReload) {
  writeSettings(1);
  ModemSimProcess sim(loop, folder / "COM2", {"--dial", "ask"});
  ASSERT_TRUE(sim.started());
  FakeNotifySocket notify(loop, folder / "notify");
  ASSERT_TRUE(notify.bound());
  QProcessEnvironment e = managed();
  ProgramProcess program(loop, service(), e, ZONBELD_PROGRAM);
  ASSERT_TRUE(notify.got("READY=1")) << program.err();
  sim.command("ring");
  ASSERT_TRUE(sim.waitForEvent("DIAL"));
  ::kill(static_cast<pid_t>(program.pid()), SIGHUP);
  ASSERT_TRUE(notify.got("RELOADING=1"));
  sim.command("answer nocarrier");
  ASSERT_TRUE(notify.got("READY=1", 2)) << program.err();
  EXPECT_TRUE(program.errHas("settings read again"));
  EXPECT_EQ(sim.count("CANCEL", ""), 0);
  EXPECT_GE(sim.count("CMD", "AT"), 2);
  EXPECT_EQ(program.endWith(SIGTERM), 0);
}

// systemd waits for READY=1 after RELOADING=1 and fails the reload after its time-out: the
// answer comes at once, though the countdown under way holds the new settings back.
TEST_F(ServiceProcessTest, ASighupDuringACountdownIsAnsweredWithinASecond) {
  writeSettings(1, 5);
  ModemSimProcess sim(loop, folder / "COM2", {"--dial", "ask"});
  ASSERT_TRUE(sim.started());
  FakeNotifySocket notify(loop, folder / "notify");
  ASSERT_TRUE(notify.bound());
  ProgramProcess program(loop, service(), managed(), ZONBELD_PROGRAM);
  ASSERT_TRUE(notify.got("READY=1")) << program.err();
  sim.command("ring");
  ASSERT_TRUE(notify.got("STATUS= Dialout To Pager In 05:00"));
  ::kill(static_cast<pid_t>(program.pid()), SIGHUP);
  EXPECT_TRUE(WaitFor(
      loop, [&] { return notify.count("READY=1") >= 2; }, std::chrono::milliseconds(1000)));
  EXPECT_EQ(notify.count("RELOADING=1"), 1);
  EXPECT_EQ(notify.messages[notify.messages.size() - 3], "RELOADING=1");
  EXPECT_EQ(notify.messages[notify.messages.size() - 2].rfind("MONOTONIC_USEC=", 0), 0u);
  EXPECT_FALSE(program.errHas("settings read again")) << "not before the call is over";
  EXPECT_EQ(program.endWith(SIGTERM), 0);
}

// A notify socket whose reader never reads (its queue full within a few messages) holds up
// nothing: the beats and statuses that cannot go wait, and the page goes out.
TEST_F(ServiceProcessTest, ANotifySocketNobodyReadsHoldsUpNoPage) {
  writeSettings(1);
  ModemSimProcess sim(loop, folder / "COM2", {"--dial", "ask"});
  ASSERT_TRUE(sim.started());
  int manager = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int least = 1;
  ::setsockopt(manager, SOL_SOCKET, SO_RCVBUF, &least, sizeof least);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  (folder / "notify").string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(manager, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  QProcessEnvironment e = managed();
  e.insert("WATCHDOG_USEC", "20000");  // a beat every 10 ms
  ProgramProcess program(loop, service(), e, ZONBELD_PROGRAM);
  ASSERT_TRUE(sim.waitForEvent("CMD", "AT")) << program.err();
  sim.command("ring");
  EXPECT_TRUE(sim.waitForEvent("DIAL")) << program.err();
  EXPECT_TRUE(program.outHas("Dialed Pager\n"));
  EXPECT_EQ(program.endWith(SIGTERM), 0);
  ::close(manager);
}

// A reload with the broker connected keeps the link: the service never goes offline and
// online again, and "started" is told once; the reload is an event of its own.
TEST_F(ServiceProcessTest, ASighupKeepsTheBrokerLink) {
  TempDir brokerDir;
  MqttBroker broker(loop, brokerDir.path());
  if (!broker.start()) GTEST_SKIP() << "no MQTT broker for this test: " << broker.why();
  writeSettings(1);
  std::ofstream(folder / "zonbel.ini") << "Mqtt=" << broker.url("h") << "\n";
  ModemSimProcess sim(loop, folder / "COM2", {});
  ASSERT_TRUE(sim.started());
  MqttSubscriber subscriber(loop, broker.port(), "h/#");
  FakeNotifySocket notify(loop, folder / "notify");
  ASSERT_TRUE(notify.bound());
  ProgramProcess program(loop, service(), managed(), ZONBELD_PROGRAM);
  ASSERT_TRUE(notify.got("READY=1")) << program.err();
  auto events = [&] {
    std::vector<std::string> ids;
    for (const std::string& json : subscriber.payloads("h/event")) {
      std::size_t at = json.find("\"event\":\"") + 9;
      ids.push_back(json.substr(at, json.find('"', at) - at));
    }
    return ids;
  };
  ASSERT_TRUE(WaitFor(
      loop, [&] { return !events().empty(); }, kDeadline))
      << program.err();
  ::kill(static_cast<pid_t>(program.pid()), SIGHUP);
  ASSERT_TRUE(notify.got("READY=1", 2)) << program.err();
  ASSERT_TRUE(WaitFor(
      loop, [&] { return events().size() >= 2; }, kDeadline))
      << program.err();
  EXPECT_EQ(events(), (std::vector<std::string>{"started", "reloaded"}));
  EXPECT_EQ(subscriber.payloads("h/availability"), (std::vector<std::string>{"online"}));
  EXPECT_EQ(program.endWith(SIGTERM), 0);
}

TEST_F(ServiceProcessTest, TheNotifySocketHearsReadyTheStatusLineAndTheWatchdog) {
  writeSettings(2);
  ModemSimProcess sim(loop, folder / "COM2", {});
  ASSERT_TRUE(sim.started());
  FakeNotifySocket notify(loop, folder / "notify");
  ASSERT_TRUE(notify.bound());
  QProcessEnvironment e = managed();
  e.insert("WATCHDOG_USEC", "200000");  // a beat every 100 ms
  ProgramProcess program(loop, service(), e, ZONBELD_PROGRAM);
  ASSERT_TRUE(notify.got("READY=1")) << program.err();
  ASSERT_TRUE(notify.got("WATCHDOG=1", 3));
  EXPECT_EQ(notify.messages.front(), "STATUS= Waiting For A Call");
  sim.command("ring");
  EXPECT_TRUE(notify.got("STATUS= 1 Ring(s) Detected"));
  EXPECT_EQ(program.endWith(SIGTERM), 0);
}

TEST_F(ServiceProcessTest, InTheJournalLinesHaveTheirPriorityAndNoTimeText) {
  writeSettings(1);
  std::filesystem::create_symlink(folder / "no-such-modem", folder / "COM2");
  const std::filesystem::path journal = folder / "journal";
  std::unique_ptr<ProgramProcess> started = startInTheJournal(journal);
  ASSERT_TRUE(started);
  ProgramProcess& program = *started;
  const std::string device = (folder / "COM2").string();
  ASSERT_TRUE(
      WaitForState(loop, [&] { return FileText(journal).find("ie_BadId") != std::string::npos; }));
  EXPECT_EQ(program.endWith(SIGTERM), 0);
  EXPECT_EQ(FileText(journal), "<6>Zonbel Initiated\n<3>" + device +
                                   ": Bummer, You Must Have Picked A Wrong Port...\n<3>" + device +
                                   ": ie_BadId - Specified comport doesn't exist.\n");
}

// A COMn link another user placed is refused through the one output: in the journal its
// reason has a priority like every other line, and nothing reaches standard error bare.
TEST_F(ServiceProcessTest, TheRefusalOfAComLinkHasItsPriorityInTheJournal) {
  writeSettings(1);
  const std::filesystem::path link = folder / "COM2";
  std::filesystem::create_symlink("/dev/null", link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);  // nobody's
  const std::filesystem::path journal = folder / "journal";
  std::unique_ptr<ProgramProcess> started = startInTheJournal(journal);
  ASSERT_TRUE(started);
  ProgramProcess& program = *started;
  ASSERT_TRUE(
      WaitForState(loop, [&] { return FileText(journal).find("65534") != std::string::npos; }));
  EXPECT_EQ(program.endWith(SIGTERM), 0);
  std::istringstream lines(FileText(journal));
  int refusals = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind('<', 0), 0u) << "a line without its priority: " << line;
    if (line.find("65534") != std::string::npos) {
      EXPECT_EQ(line.rfind("<3>", 0), 0u) << line;
      ++refusals;
    }
  }
  EXPECT_EQ(refusals, 1) << FileText(journal);
}

// Standard output a pipe that nobody reads, full: the first SIGTERM still ends the program.
TEST_F(ServiceProcessTest, AStopSignalEndsTheProgramWhileItsOutputIsStuck) {
  writeSettings(1);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  std::string block(4096, 'x');
  while (::write(ends[1], block.data(), block.size()) > 0) {
  }
  ::fcntl(ends[1], F_SETFL, 0);  // the program's writes wait
  ProgramProcess program(loop, service(), environment(), ZONBELD_PROGRAM, [&](QProcess& p) {
    int out = ends[1];
    p.setChildProcessModifier([out] { ::dup2(out, STDOUT_FILENO); });
  });
  // Its first line waits in write() for room in the pipe.
  ASSERT_TRUE(WaitForState(loop, [&] {
    return CatchesSigterm(program.pid()) &&
           FileText("/proc/" + std::to_string(program.pid()) + "/wchan").find("pipe_write") !=
               std::string::npos;
  }));
  EXPECT_EQ(program.endWith(SIGTERM), 0);
  ::close(ends[0]);
  ::close(ends[1]);
}

// A zonbel.ini that is a FIFO once held the start-up in an open() that waited for a writer;
// it is opened without waiting and not read now, so the start-up goes on and the first SIGTERM
// ends the program as a stop does at any other time.
TEST_F(ServiceProcessTest, AStopSignalEndsTheProgramWhereACallWaitsOnRegardless) {
  writeSettings(1);
  ASSERT_EQ(::mkfifo((folder / "zonbel.ini").c_str(), 0600), 0);
  ProgramProcess program(loop, service(), environment(), ZONBELD_PROGRAM);
  ASSERT_TRUE(WaitForState(loop, [&] { return CatchesSigterm(program.pid()); }));
  ::kill(static_cast<pid_t>(program.pid()), SIGTERM);
  EXPECT_EQ(program.finish(), 0) << "not ended by the stop signal";
}

}  // namespace
}  // namespace zonbel::test
