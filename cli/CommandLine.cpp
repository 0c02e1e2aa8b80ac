#include "cli/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <functional>
#include <vector>

namespace zonbel {

namespace {

constexpr const char* kDescription =
    "Watches a telephone line through a Hayes modem and pages a numeric pager after it rings.\n"
    "\n"
    "ZONBEL.CFG (the settings) and any COMn link to a modem's device are looked for in:\n"
    "  1. the folder given with --config-dir;\n"
    "  2. the program's own folder, when ZONBEL.CFG is there or the folder may be written;\n"
    "  3. $XDG_CONFIG_HOME/zonbel/ (default ~/.config/zonbel/), made on the first save.\n"
    "zonbel.ini in the same folder may give ModemInit=, OnEvent=, OnEventTypes= and Mqtt=\n"
    "(read only); the command line wins. Without windows and without a ZONBEL.CFG nothing\n"
    "is watched (exit code 78): make one with --set. SIGHUP makes the headless program read\n"
    "both again.";

struct OptionEntry {
  QCommandLineOption option;
  std::function<void(ProgramOptions&, const QCommandLineParser&, const QCommandLineOption&)> take;
};

std::vector<OptionEntry> OptionTable(ProgramKind kind) {
  std::vector<OptionEntry> table = {
      {QCommandLineOption("headless",
                          "Run without windows or a display: read the settings, start watching at "
                          "once, write the call log to standard output and every message to "
                          "standard error; an unopenable port is tried again every 30 seconds."),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         o.headless = p.isSet(opt);
       }},
      {QCommandLineOption("config-dir", "Keep ZONBEL.CFG (and look for COMn links) in DIR.", "DIR"),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         if (p.isSet(opt)) o.configDir = p.value(opt).toStdString();
       }},
      {QCommandLineOption("modem-init",
                          "Send STRING (AT+VCID=1 turns caller ID on for most modems) and wait "
                          "for its OK before the AT that arms ring reporting; ERROR is reported "
                          "once and watching goes on. Default: ModemInit in zonbel.ini, else "
                          "none.",
                          "STRING"),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         if (p.isSet(opt)) o.modemInit = p.value(opt).toStdString();
       }},
      {QCommandLineOption("on-event",
                          "Run PROGRAM (no shell) for every call-log line, with the event text "
                          "and the whole line as its two arguments and ZONBEL_EVENT and "
                          "ZONBEL_CALLER set. Default: OnEvent in zonbel.ini, else none.",
                          "PROGRAM"),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         if (p.isSet(opt)) o.onEvent = p.value(opt).toLocal8Bit().toStdString();
       }},
      {QCommandLineOption("set",
                          "Write ZONBEL.CFG without a window and end: NAME is rings, minutes, "
                          "port, number, seconds or message (any case), VALUE as it would be "
                          "typed into its field. Repeat it, or give more NAME=VALUE after it; "
                          "the other settings keep their stored values. The six settings are "
                          "printed; a value the field refuses ends with exit code 2 and "
                          "changes nothing.",
                          "NAME=VALUE"),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         for (const QString& value : p.values(opt)) o.settingsToSet.push_back(value);
         if (p.isSet(opt))
           for (const QString& value : p.positionalArguments()) o.settingsToSet.push_back(value);
       }},
      {QCommandLineOption("show-settings", "Print the six settings of ZONBEL.CFG and end."),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         o.showSettings = p.isSet(opt);
       }},
      {QCommandLineOption("on-event-types",
                          "Start the --on-event program only for these events, ids split at "
                          "commas (caller,dialed; the README lists them all). Default: "
                          "OnEventTypes in zonbel.ini, else every event.",
                          "LIST"),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         if (p.isSet(opt)) o.onEventTypes = p.value(opt).toStdString();
       }},
      {QCommandLineOption("mqtt",
                          "Publish the status line and every event to the MQTT broker at URL, "
                          "mqtt://[user[:password]@]host[:port][/base] (base topic zonbel), with "
                          "Home Assistant discovery; the password may come from "
                          "ZONBEL_MQTT_PASSWORD instead. Default: Mqtt in zonbel.ini, else none.",
                          "URL"),
       [](ProgramOptions& o, const QCommandLineParser& p, const QCommandLineOption& opt) {
         if (p.isSet(opt)) o.mqtt = p.value(opt).toStdString();
       }},
  };
  if (kind == ProgramKind::Daemon) table.erase(table.begin());  // always headless
  return table;
}

}  // namespace

const char* ProgramName(ProgramKind kind) {
  return kind == ProgramKind::Daemon ? "zonbeld" : "zonbel";
}

std::string VersionLine() { return std::string("zonbel ") + ZONBEL_VERSION; }

CommandLine ParseCommandLine(const QStringList& arguments, ProgramKind kind) {
  QCommandLineParser parser;
  parser.setApplicationDescription(kDescription);
  QCommandLineOption help(QStringList{"h", "help"}, "Show this help and end.");
  QCommandLineOption version(QStringList{"v", "version"}, "Show the version and end.");
  parser.addOption(help);
  parser.addOption(version);
  std::vector<OptionEntry> table = OptionTable(kind);
  for (const OptionEntry& entry : table) parser.addOption(entry.option);

  CommandLine result;
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::Refuse;
    result.text = parser.errorText().toStdString();
    return result;
  }
  if (parser.isSet(help)) {
    result.action = CommandLine::Action::ShowHelp;
    // Without an application object Qt cannot name the program itself.
    result.text = parser.helpText().replace("<executable_name>", ProgramName(kind)).toStdString();
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::ShowVersion;
    result.text = VersionLine();
    return result;
  }
  // After --set, further NAME=VALUE words belong to it.
  if (!parser.positionalArguments().isEmpty() && !parser.isSet("set")) {
    result.action = CommandLine::Action::Refuse;
    result.text = "Unexpected argument '" + parser.positionalArguments().first().toStdString() + "'.";
    return result;
  }
  for (const OptionEntry& entry : table) entry.take(result.options, parser, entry.option);
  result.options.program = kind;
  if (kind == ProgramKind::Daemon) result.options.headless = true;
  if (parser.isSet("set") || result.options.showSettings)
    result.action = CommandLine::Action::Settings;
  if (parser.isSet("config-dir") && result.options.configDir.empty()) {
    result.action = CommandLine::Action::Refuse;
    result.text = "--config-dir needs a folder.";
  }
  return result;
}

}  // namespace zonbel
