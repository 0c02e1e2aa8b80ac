#pragma once
// The command line: --help, --version, --config-dir DIR, --headless, --modem-init STRING,
// --on-event PROGRAM, --set NAME=VALUE ..., --show-settings, the MQTT broker's options, the call
// history's file and --calls [N]. Every option lands in one struct; a new option is one entry
// in the table in CommandLine.cpp and one member here.
#include <optional>
#include <string>
#include <vector>

namespace zonbel {

// Which program reads the command line: the desktop one (zonbel, which takes --headless) or
// the windowless one (zonbeld, always headless, without that option).
enum class ProgramKind { Desktop, Daemon };

struct ProgramOptions {
  ProgramKind program = ProgramKind::Desktop;
  bool headless = false;  // no windows, no display: watch at once, log to standard output
  std::string configDir;  // the folder of ZONBEL.CFG and the COMn links; empty: the default
  // Sent before the AT that arms ring reporting; given empty, none (zonbel.ini's is not used).
  std::optional<std::string> modemInit;
  // Run for every call-log line; given empty, none (zonbel.ini's is not used).
  std::optional<std::string> onEvent;
  // --set NAME=VALUE, each as given; with --show-settings, the settings command runs instead.
  std::vector<std::string> settingsToSet;
  bool showSettings = false;
  // The event ids that start it, split at commas; given empty, every one.
  std::optional<std::string> onEventTypes;
  // The MQTT broker, mqtt://[user[:password]@]host[:port][/base]; given empty, none.
  std::optional<std::string> mqtt;
  // The broker's TLS files: a CA of one's own, a client certificate and its key.
  std::optional<std::string> mqttCa;
  std::optional<std::string> mqttCert;
  std::optional<std::string> mqttKey;
  bool mqttCommands = false;  // the broker may ask for a test page and abort a countdown
  // The call history's file, or "off"; given empty, none.
  std::optional<std::string> history;
  // --calls [N]: how many of the history's last calls to print, and end; 0: not asked.
  int calls = 0;
  bool json = false;  // --json: those calls as one JSON object a line
};

struct CommandLine {
  // Settings: write and show (or only show) ZONBEL.CFG, and end. ShowCalls: print the last
  // calls of the history, and end.
  enum class Action { Run, Settings, ShowCalls, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  ProgramOptions options;
  std::string text;  // the help text, the version line, or why the command line is refused
};

// Reads the arguments (the program's name first), each as the bytes it was given. Needs no
// application object, so that the choice between the windows and the headless program comes
// before either is made.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             ProgramKind kind = ProgramKind::Desktop);
CommandLine ParseCommandLine(int argc, char** argv, ProgramKind kind);

// --calls without a number, and the most it takes.
constexpr int kDefaultCalls = 20;
constexpr int kMostCalls = 100000;

// "zonbel 2.0"
std::string VersionLine();

// "zonbel" or "zonbeld", as the program names itself in its messages.
const char* ProgramName(ProgramKind kind);

}  // namespace zonbel
