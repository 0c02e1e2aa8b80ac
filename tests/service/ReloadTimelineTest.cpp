// A reload of the headless run on the virtual-time loop, one row of the table per thing it
// must keep or change: the port stays open and armed unless the port or the init command
// changed, the event program's runs and the broker link go on, a ring at the reload is
// counted, a ZONBEL.CFG without a whole set of settings keeps those in force. Every reload
// tells the service manager RELOADING=1 and READY=1 at once, whatever the watch is doing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/HeadlessRun.h"
#include "settings/ConfigCodec.h"
#include "settings/ConfigFile.h"
#include "tests/support/CaseName.h"
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

// The rows of the table below reach the rig through its public names.
class ReloadRig : public ProgramFixture {
 public:
  using ProgramFixture::configFile;
  using ProgramFixture::folder;
  using ProgramFixture::line;
  using ProgramFixture::loop;
  using ProgramFixture::ring;

  void SetUp() override {
    ProgramFixture::SetUp();
    settings.CfgRings = 2;
    settings.CfgMinutes = 1;
    settings.CfgSeconds = 1;
    SetText(settings.CfgNumber, "555-0100");
    writeSettings(settings);
  }
  void TearDown() override {
    run.reset();
    std::fclose(outFile);
    std::fclose(errFile);
    ProgramFixture::TearDown();
  }
  ExePathParts parts() const { return SplitExePath((folder / "zonbeld").string()); }
  void writeSettings(const SettingsRecord& record) { SaveConfig(parts(), record); }
  // ZONBEL.CFG holding only its first `size` bytes.
  void cutSettings(std::size_t size) {
    const ConfigBytes bytes = EncodeSettings(settings);
    std::ofstream(configFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
  }
  std::string script(const std::string& body) {
    std::filesystem::path path = folder / "on-event.sh";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }
  // The run as zonbeld starts it, armed.
  void startRun() {
    ProgramOptions options;
    options.program = ProgramKind::Daemon;
    options.headless = true;
    run = std::make_unique<HeadlessRun>(
        HeadlessRunServices{
            loop, application, line, [](int n) { return "/dev/ttyS" + std::to_string(n - 1); },
            options, parts(),
            HeadlessOutputs{OutputStream(outFile, false), OutputStream(errFile, false)}, &notifier,
            [this] { return optIns; }},
        settings);
    ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, Millis(20000)));
    loop.runFor(Millis(100));
  }
  TForm1& form() { return run->form(); }
  std::string status() { return form().Panel1.Caption(); }
  // SIGHUP: the signal's handler runs on the loop.
  void sighup() {
    notes.clear();
    loop.dispatch([&] { run->reload(); });
  }
  std::string err() const { return Written(errFile); }
  static std::string Written(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  long logged(const std::string& message) const { return CountLogged(run->form(), message); }
  // The messages logged, from the headless log (the call log keeps its newest line only).
  std::vector<std::string> logMessages() const {
    std::vector<std::string> messages;
    for (const std::string& l : run->watch().lines()) messages.push_back(l.substr(27));
    return messages;
  }
  long countInLog(const std::string& message) const {
    long n = 0;
    for (const std::string& m : logMessages()) n += m == message;
    return n;
  }

  SettingsRecord settings = DefaultSettings();
  OptInSettings optIns;
  std::FILE* outFile = std::tmpfile();
  std::FILE* errFile = std::tmpfile();
  HeadlessApplication application{loop, (folder / "zonbeld").string(), nullptr};
  std::vector<std::string> notes;
  ServiceNotifier notifier{loop, [this](const std::string& m) { notes.push_back(m); }, Millis(0),
                           [] { return 42u; }};
  std::unique_ptr<HeadlessRun> run;
};

// One row: what comes before the SIGHUP and what must hold after it.
struct ReloadCase {
  const char* name;
  std::function<void(ReloadRig&)> before;  // after the start, before the SIGHUP
  std::function<void(ReloadRig&)> change;  // the files changed for the SIGHUP
  std::function<void(ReloadRig&)> holds;   // checked after the SIGHUP and a call's end
  // How long the run goes on before `holds` is checked: long enough for a caller who hangs
  // up, and for a countdown of a minute and its page.
  Millis after = Millis(100000);
};
std::ostream& operator<<(std::ostream& out, const ReloadCase& c) { return out << c.name; }

class ReloadTimeline : public ReloadRig, public ::testing::WithParamInterface<ReloadCase> {};

const std::string kKept = "; watching goes on with the settings read before\n";

// clang-format off
const ReloadCase kReloads[] = {
  {"nothing changed",
   nullptr, nullptr,
   [](ReloadRig& r) {
     EXPECT_EQ(r.line.openings(), 1);
     EXPECT_EQ(r.countInLog("Settings Read Again"), 1);
     EXPECT_EQ(r.err(), "zonbeld: settings read again from " + (r.folder / "").string() + "\n");
   }},
  {"number changed",
   nullptr,
   [](ReloadRig& r) { SetText(r.settings.CfgNumber, "555-0199"); r.writeSettings(r.settings); },
   [](ReloadRig& r) {
     EXPECT_EQ(r.form().Number.Text(), "555-0199");
     EXPECT_EQ(r.line.openings(), 1) << "the port stays open and armed";
     EXPECT_EQ(r.line.closings(), 0);
   }},
  {"port changed",
   nullptr,
   [](ReloadRig& r) { r.settings.CfgComPort = 3; r.writeSettings(r.settings); },
   [](ReloadRig& r) {
     EXPECT_EQ(r.line.openings(), 2);
     EXPECT_EQ(r.line.openedComNumber(), 3);
     EXPECT_TRUE(r.form().Watching);
     EXPECT_EQ(r.status(), " Waiting For A Call");
   }},
  {"init changed",
   nullptr,
   [](ReloadRig& r) { r.optIns.modemInit = "ATS7=45"; },
   [](ReloadRig& r) {
     EXPECT_EQ(r.line.openings(), 2);
     EXPECT_NE(r.line.sentText().find("ATS7=45\rAT\r"), std::string::npos) << r.line.sentText();
     EXPECT_TRUE(r.form().Watching);
   }},
  {"RING at the SIGHUP",
   [](ReloadRig& r) { r.ring(); },  // on its way: read once the SIGHUP's handler is done
   [](ReloadRig& r) { SetText(r.settings.CfgNumber, "555-0199"); r.writeSettings(r.settings); },
   [](ReloadRig& r) {
     // The reload took effect at once, in place: the port that heard the ring stayed open.
     EXPECT_EQ(r.logMessages(), (std::vector<std::string>{
                                    "Zonbel Initiated", "Settings Read Again",
                                    "User Hung-Up Before Trigger"}));
     EXPECT_EQ(r.line.openings(), 1);
   }},
  {"rings being counted",
   [](ReloadRig& r) {
     r.ring();
     r.loop.runFor(Millis(100));
   },
   [](ReloadRig& r) { SetText(r.settings.CfgNumber, "555-0199"); r.writeSettings(r.settings); },
   [](ReloadRig& r) {
     // The call came first: its rings ended, then the reload took effect.
     EXPECT_EQ(r.logMessages(), (std::vector<std::string>{
                                    "Zonbel Initiated", "User Hung-Up Before Trigger",
                                    "Settings Read Again"}));
     EXPECT_EQ(r.line.openings(), 1);
   }},
  {"countdown at the SIGHUP",
   [](ReloadRig& r) {
     r.ring();
     r.loop.runFor(Millis(1000));
     r.ring();
     r.loop.runFor(Millis(100));
   },
   [](ReloadRig& r) { SetText(r.settings.CfgNumber, "555-0199"); r.writeSettings(r.settings); },
   [](ReloadRig& r) {
     // The page of the call under way goes to the number it was counted down for.
     EXPECT_NE(r.line.sentText().find("ATDT555-0100"), std::string::npos) << r.line.sentText();
     EXPECT_EQ(r.line.sentText().find("555-0199"), std::string::npos);
     EXPECT_EQ(r.form().Number.Text(), "555-0199");
     EXPECT_EQ(r.countInLog("Settings Read Again"), 1);
   }},
  {"CFG emptied",
   nullptr,
   [](ReloadRig& r) { r.cutSettings(0); },
   [](ReloadRig& r) {
     EXPECT_EQ(r.err(), "zonbeld: " + r.configFile().string() + " is empty" + kKept);
     EXPECT_EQ(r.form().Number.Text(), "555-0100");
     EXPECT_EQ(r.countInLog("Settings Read Again"), 0);
     EXPECT_EQ(r.line.openings(), 1);
   }},
  {"CFG short",
   nullptr,
   [](ReloadRig& r) { r.cutSettings(50); },
   [](ReloadRig& r) {
     EXPECT_EQ(r.err(), "zonbeld: " + r.configFile().string() +
                            " holds 50 bytes, not the 112 of its settings" + kKept);
     EXPECT_EQ(r.form().Number.Text(), "555-0100");
   }},
  {"CFG port 0",
   nullptr,
   [](ReloadRig& r) { r.settings.CfgComPort = 0; r.writeSettings(r.settings); },
   [](ReloadRig& r) {
     EXPECT_EQ(r.err(), "zonbeld: " + r.configFile().string() +
                            " names port 0, which no field takes (1 to 9)" + kKept);
     EXPECT_EQ(r.form().WhichCom.Text(), "2");
     EXPECT_TRUE(r.form().Watching);
   }},
  {"CFG missing",
   nullptr,
   [](ReloadRig& r) { std::filesystem::remove(r.configFile()); },
   [](ReloadRig& r) {
     EXPECT_EQ(r.err(), "zonbeld: no " + r.configFile().string() + kKept);
     EXPECT_EQ(r.line.openings(), 1);
   }},
  {"modem away",
   [](ReloadRig& r) {
     r.line.failOpenWith("ie_BadId - Specified comport doesn't exist");
     r.line.pullPlug("gone");
     r.loop.runFor(Millis(100));
     ASSERT_EQ(r.status(), " Modem Lost On COM2");
   },
   [](ReloadRig& r) { SetText(r.settings.CfgNumber, "555-0199"); r.writeSettings(r.settings); },
   [](ReloadRig& r) {
     // The lost modem's own tries go on, every 5 s: not the OK's every 30 s.
     EXPECT_EQ(r.countInLog("Settings Read Again"), 1);
     r.line.failOpenWith("");
     r.loop.runFor(Millis(5100));
     EXPECT_EQ(r.countInLog("Modem Back On COM2"), 1);
     EXPECT_EQ(r.status(), " Waiting For A Call");
     EXPECT_EQ(r.err().find("Bummer"), std::string::npos) << r.err();
   }},
  {"event program running",
   [](ReloadRig&) {},
   nullptr,
   [](ReloadRig& r) {
     // The run started by "Zonbel Initiated" goes on; "Settings Read Again" waits its turn
     // behind it (one run at a time), and would have started had the reload ended the first.
     EXPECT_EQ(r.form().Events().program()->running(), 1);
     EXPECT_EQ(r.form().Events().program()->waiting(), 1u) << "a run ended by the reload";
   },
   // Within the run's time limit, which would end it by itself.
   Millis(1000)},
  {"broker absent, events kept",
   [](ReloadRig& r) { EXPECT_GT(r.form().Events().mqtt()->kept(), 0u); },
   nullptr,
   [](ReloadRig& r) {
     EXPECT_GT(r.form().Events().mqtt()->kept(), 1u) << "the events kept for the broker stay";
   }},
};
// clang-format on

TEST_P(ReloadTimeline, KeepsWhatDidNotChange) {
  const ReloadCase& c = GetParam();
  if (std::string(c.name) == "event program running") optIns.onEvent = script("exec sleep 30");
  if (std::string(c.name) == "broker absent, events kept") optIns.mqtt = "mqtt://127.0.0.1:1/h";
  startRun();
  ASSERT_EQ(status(), " Waiting For A Call");
  const EventFeed* feed = &form().Events();
  const EventProgram* eventProgram = form().Events().program();
  const MqttLink* mqtt = form().Events().mqtt();
  if (c.before) c.before(*this);
  if (c.change) c.change(*this);
  // The error lines of this reload only.
  std::fflush(errFile);
  ASSERT_EQ(::ftruncate(fileno(errFile), 0), 0);
  std::rewind(errFile);
  sighup();
  // Answered at once, in every phase.
  EXPECT_EQ(notes.size() >= 2 ? std::vector<std::string>(notes.begin(), notes.begin() + 1) : notes,
            (std::vector<std::string>{"RELOADING=1\nMONOTONIC_USEC=42"}));
  EXPECT_EQ(notes.back(), "READY=1");
  loop.runFor(c.after);
  c.holds(*this);
  EXPECT_EQ(countInLog("Zonbel Initiated"), 1);
  EXPECT_EQ(&form().Events(), feed);
  EXPECT_EQ(form().Events().program(), eventProgram);
  EXPECT_EQ(form().Events().mqtt(), mqtt);
}

INSTANTIATE_TEST_SUITE_P(Reload, ReloadTimeline, ::testing::ValuesIn(kReloads), PrintedName());

}  // namespace
}  // namespace zonbel::test
