/*
 * Turns the words of a command line into one CommandLine: an action, the options and any text to
 * show. The table kOptions drives both getopt_long and the help; Reader walks the words and lets
 * each matching entry write into a Found, which ParseCommandLine then checks in a fixed order.
 * Mistakes are collected while reading instead of ending it, so one refusal can name several
 * unknown options. getopt_long keeps its state in globals, so two command lines must not be read
 * at the same time.
 */
#include "cli/CommandLine.h"

#include <getopt.h>

#include <cstring>

#include "cli/HelpLayout.h"

namespace zonbel {

namespace {

constexpr const char* kDescription =
    "Watches a telephone line through a Hayes modem and pages a numeric pager after it rings.\n"
    "\n"
    "ZONBEL.CFG (the settings) and any COMn link to a modem's device are looked for in:\n"
    "  1. the folder given with --config-dir;\n"
    "  2. the program's own folder, when ZONBEL.CFG is there or the folder may be written;\n"
    "  3. $XDG_CONFIG_HOME/zonbel/ (default ~/.config/zonbel/), made on the first save.\n"
    "zonbel.ini in the same folder may give ModemInit=, OnEvent=, OnEventTypes=, Mqtt=,\n"
    "MqttCa=, MqttCert=, MqttKey=, MqttCommands= and History= (read only); the command\n"
    "line wins. Without windows and without a ZONBEL.CFG nothing is watched (exit code 78):\n"
    "make one with --set. SIGHUP makes the headless program read both again.";

// What the words of the command line have given so far.
struct Found {
  // Filled by the entries' take functions; program, calls and settingsToSet keep their defaults
  // until ParseCommandLine sets them.
  ProgramOptions options;
  bool help = false;
  bool version = false;
  bool set = false;
  bool configDirGiven = false;
  // Kept as text so that the range is checked after reading and a refusal can quote the word.
  std::optional<std::string> calls;      // --calls' number as given
  // A free word goes into both lists: `--set rings=2 minutes=5` gives the assignments rings=2 and
  // minutes=5, and the free word minutes=5.
  std::vector<std::string> assignments;  // --set's values and the free words, in their order
  std::vector<std::string> freeWords;    // the words that are no option nor an option's value
  std::string error;                     // a value missing or unexpected: the last one
  std::vector<std::string> unknown;      // the options that are none, named as given
};

// Decides three things together: what getopt_long expects, the brackets in the help, and where
// onCode looks for the value.
enum class Value { None, Required, Optional };

// One option with what both the parser and the help need. take is a plain function pointer, so the
// table's lambdas can capture nothing; it gets null for Value::None, and for Value::Optional when
// no value was given.
struct OptionEntry {
  const char* name;
  char shortName;  // none: 0
  Value value;
  const char* valueName;  // the help's name for the value
  const char* description;
  void (*take)(Found& found, const char* value);
};

// clang-format off
const OptionEntry kOptions[] = {
    {"help", 'h', Value::None, nullptr, "Show this help and end.",
     [](Found& f, const char*) { f.help = true; }},
    {"version", 'v', Value::None, nullptr, "Show the version and end.",
     [](Found& f, const char*) { f.version = true; }},
    {"headless", 0, Value::None, nullptr,
     "Run without windows or a display: read the settings, start watching at once, write the "
     "call log to standard output and every message to standard error; an unopenable port is "
     "tried again every 30 seconds.",
     [](Found& f, const char*) { f.options.headless = true; }},
    {"config-dir", 0, Value::Required, "DIR", "Keep ZONBEL.CFG (and look for COMn links) in DIR.",
     [](Found& f, const char* v) { f.options.configDir = v; f.configDirGiven = true; }},
    {"modem-init", 0, Value::Required, "STRING",
     "Send STRING (AT+VCID=1 turns caller ID on for most modems) and wait for its OK before the "
     "AT that arms ring reporting; ERROR is reported once and watching goes on. Default: "
     "ModemInit in zonbel.ini, else none.",
     [](Found& f, const char* v) { f.options.modemInit = v; }},
    {"on-event", 0, Value::Required, "PROGRAM",
     "Run PROGRAM (no shell) for every call-log line, with the event text and the whole line as "
     "its two arguments and ZONBEL_EVENT and ZONBEL_CALLER set. Default: OnEvent in zonbel.ini, "
     "else none.",
     [](Found& f, const char* v) { f.options.onEvent = v; }},
    {"set", 0, Value::Required, "NAME=VALUE",
     "Write ZONBEL.CFG without a window and end: NAME is rings, minutes, port, number, seconds "
     "or message (any case), VALUE as it would be typed into its field. Repeat it, or give more "
     "NAME=VALUE after it; the other settings keep their stored values. The six settings are "
     "printed; a value the field refuses ends with exit code 2 and changes nothing.",
     [](Found& f, const char* v) { f.set = true; f.assignments.emplace_back(v); }},
    {"show-settings", 0, Value::None, nullptr, "Print the six settings of ZONBEL.CFG and end.",
     [](Found& f, const char*) { f.options.showSettings = true; }},
    {"on-event-types", 0, Value::Required, "LIST",
     "Start the --on-event program only for these events, ids split at commas (caller,dialed; "
     "the README lists them all). Default: OnEventTypes in zonbel.ini, else every event.",
     [](Found& f, const char* v) { f.options.onEventTypes = v; }},
    {"mqtt", 0, Value::Required, "URL",
     "Publish the status line and every event to the MQTT broker at URL, "
     "mqtt://[user[:password]@]host[:port][/base] (base topic zonbel), with Home Assistant "
     "discovery; the password may come from ZONBEL_MQTT_PASSWORD instead. Default: Mqtt in "
     "zonbel.ini, else none.",
     [](Found& f, const char* v) { f.options.mqtt = v; }},
    {"mqtt-ca", 0, Value::Required, "FILE",
     "Trust a broker (mqtts://) whose certificate the CA in FILE signed, instead of the "
     "system's CAs. Default: MqttCa in zonbel.ini.",
     [](Found& f, const char* v) { f.options.mqttCa = v; }},
    {"mqtt-cert", 0, Value::Required, "FILE",
     "Show the broker the client certificate in FILE. Default: MqttCert in zonbel.ini, else "
     "none.",
     [](Found& f, const char* v) { f.options.mqttCert = v; }},
    {"mqtt-key", 0, Value::Required, "FILE",
     "The key of --mqtt-cert's certificate. Default: MqttKey in zonbel.ini.",
     [](Found& f, const char* v) { f.options.mqttKey = v; }},
    {"mqtt-commands", 0, Value::None, nullptr,
     "Take test-page and abort from the broker (topic BASE/command), with a button for each: "
     "whoever may publish there may page. Default: MqttCommands in zonbel.ini, else off.",
     [](Found& f, const char*) { f.options.mqttCommands = true; }},
    {"history", 0, Value::Required, "FILE",
     "Keep every call in the SQLite file FILE; off keeps none. Default: History in zonbel.ini, "
     "else none (zonbeld: calls.db in $STATE_DIRECTORY).",
     [](Found& f, const char* v) { f.options.history = v; }},
    {"calls", 0, Value::Optional, "N",
     "Print the last N calls of the history (20 unless given, at most 100000) and end.",
     [](Found& f, const char* v) { f.calls = v ? v : std::to_string(kDefaultCalls); }},
    {"json", 0, Value::None, nullptr, "With --calls: one JSON object a line instead of the table.",
     [](Found& f, const char*) { f.options.json = true; }},
};
// clang-format on

std::vector<const OptionEntry*> OptionTable(ProgramKind kind) {
  // The daemon's table lacks headless, so `zonbeld --headless` is refused as an unknown option and
  // its help does not list it. The order here is the order of the help and also fixes the codes
  // made in LongOptions.
  std::vector<const OptionEntry*> table;
  for (const OptionEntry& entry : kOptions)
    if (kind == ProgramKind::Desktop || std::strcmp(entry.name, "headless") != 0)  // always so
      table.push_back(&entry);
  return table;
}

// Gives "-h, --help" for an option with a letter, "--config-dir <DIR>" for a required value and
// "--calls [N]" for an optional one.
std::string HelpNames(const OptionEntry& entry) {
  std::string names = entry.shortName ? std::string("-") + entry.shortName + ", --" : "--";
  names += entry.name;
  if (entry.value == Value::Required) names += std::string(" <") + entry.valueName + ">";
  if (entry.value == Value::Optional) names += std::string(" [") + entry.valueName + "]";
  return names;
}

std::string HelpText(const std::vector<const OptionEntry*>& table, ProgramKind kind) {
  std::vector<HelpEntry> entries;
  entries.reserve(table.size());
  for (const OptionEntry* entry : table) entries.push_back({HelpNames(*entry), entry->description});
  return HelpLayout(ProgramName(kind), kDescription, entries);
}

// getopt_long's view of the table: each option's code is 256 and its place there, beyond any
// short option's letter.
constexpr int kLongCode = 256;

// The names are not copied: they point at literals in kOptions, so the list stays good after the
// return.
std::vector<option> LongOptions(const std::vector<const OptionEntry*>& table) {
  std::vector<option> options;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int hasArg = table[i]->value == Value::None       ? no_argument
                       : table[i]->value == Value::Required ? required_argument
                                                            : optional_argument;
    // help, first in the table, gets 256 and version 257; entryOf turns the code back into the
    // place, so both must work on the same table.
    options.push_back({table[i]->name, hasArg, nullptr, kLongCode + static_cast<int>(i)});
  }
  // getopt_long finds the end of the list by this entry of zeros.
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

// "-" first: every free word comes back in its place (code 1), whatever POSIXLY_CORRECT says;
// ":" next: a missing value comes back as ':', and getopt prints nothing itself.
std::string ShortOptions(const std::vector<const OptionEntry*>& table) {
  std::string letters = "-:";
  // No letter gets a colon after it, so a short option cannot take a value; with -h and -v the
  // result is "-:hv".
  for (const OptionEntry* entry : table)
    if (entry->shortName) letters += entry->shortName;
  return letters;
}

// The long option a word names: "--config-dir=/x" names "config-dir".
std::string NameIn(const char* word) {
  // Without an '=' find returns npos, and substr then keeps the whole name.
  std::string name = std::strncmp(word, "--", 2) == 0 ? word + 2 : word;
  return name.substr(0, name.find('='));
}

// An empty word is no number, and neither is one with a sign or a space.
bool AllDigits(const char* word) {
  return *word != '\0' && std::strspn(word, "0123456789") == std::strlen(word);
}

// Runs getopt_long over one command line and sorts what comes back into a Found. It owns copies of
// the words because getopt_long wants writable pointers; argv_ points into words_, so words_ must
// not change once the constructor is done, and a copied Reader would still point into the first
// one's words. read() is meant for one call, since it moves the result out.
class Reader {
 public:
  Reader(std::vector<std::string> arguments, std::vector<const OptionEntry*> table)
      : words_(std::move(arguments)), table_(std::move(table)) {
    for (std::string& word : words_) argv_.push_back(word.data());
    // The closing null, as in main's argv; argc is taken from words_ and does not count it.
    argv_.push_back(nullptr);
  }

  Found read() {
    const std::vector<option> longOptions = LongOptions(table_);
    const std::string shortOptions = ShortOptions(table_);
    const int argc = static_cast<int>(words_.size());
    optind = 0;  // glibc starts afresh, the way of ordering too
    opterr = 0;
    for (;;) {
      // Stays -1 for a short option, which tells onCode that there is no long name to compare.
      int index = -1;
      const int code =
          getopt_long(argc, argv_.data(), shortOptions.c_str(), longOptions.data(), &index);
      // -1 comes at the end of the words or at "--", with optind then on the first word not yet
      // read.
      if (code == -1) break;
      onCode(code, index);
    }
    for (int i = optind; i < argc; ++i) freeWord(argv_[static_cast<std::size_t>(i)]);  // after --
    // found_ is a member, so without the move it would be copied.
    return std::move(found_);
  }

 private:
  // After a long option optind already stands behind what was taken. For `--config-dir /x` one
  // back is /x and two back is --config-dir; for `--config-dir=/x` one back is the whole word.
  const char* lastWord(int back = 1) const {
    return argv_[static_cast<std::size_t>(optind - back)];
  }

  // Long codes are places in the table, lower ones are letters. A code of 0 would match the first
  // entry that has no letter, so callers must not ask for it.
  const OptionEntry* entryOf(int code) const {
    if (code >= kLongCode) return table_[static_cast<std::size_t>(code - kLongCode)];
    for (const OptionEntry* entry : table_)
      if (entry->shortName == code) return entry;
    return nullptr;
  }

  void onCode(int code, int index) {
    if (code == 1) return freeWord(optarg);
    if (code == '?') return refused();
    if (code == ':') return missingValue();
    // Not null here: the codes left over are those that LongOptions and ShortOptions handed to
    // getopt_long from this same table.
    const OptionEntry& entry = *entryOf(code);
    // Compares addresses, not text: optarg is the start of the last word only when the value came
    // as a word of its own. In `--config-dir=/x` it points into the middle of the word.
    const bool separateValue = entry.value == Value::Required && optarg == lastWord();
    // getopt_long takes a unique beginning of a name for the name; only the whole name is one.
    if (index >= 0 && NameIn(lastWord(separateValue ? 2 : 1)) != entry.name)
      return found_.unknown.push_back(NameIn(lastWord(separateValue ? 2 : 1)));
    // `--calls=5` arrives in optarg, but `--calls 5` leaves the 5 as the next word. Moving optind
    // past it keeps getopt_long from returning it again as a free word; in `--calls x` the x does
    // come back as one.
    const char* value = optarg;
    // An optional value may also come as the next word, when that is a number.
    if (entry.value == Value::Optional && !value && optind < static_cast<int>(words_.size()) &&
        AllDigits(argv_[static_cast<std::size_t>(optind)]))
      value = argv_[static_cast<std::size_t>(optind++)];
    // A repeated option overwrites its earlier value, except --set, which appends.
    entry.take(found_, value);
  }

  void freeWord(const char* word) {
    found_.freeWords.emplace_back(word);
    found_.assignments.emplace_back(word);
  }

  // An option that is none, or a value given to one that takes none.
  void refused() {
    // An unknown letter is left in optopt itself: `-x` is reported as x.
    if (optopt > 0 && optopt < kLongCode)
      return found_.unknown.push_back(std::string(1, static_cast<char>(optopt)));
    const std::string name = NameIn(lastWord());
    // optopt is 0 for an unknown long name, and entryOf(0) would find an entry without a letter,
    // so only long codes are looked up.
    const OptionEntry* entry = optopt >= kLongCode ? entryOf(optopt) : nullptr;
    // `--help=1` gets past this to the message about the value, while the shortened `--hel=1` is
    // reported as the unknown option hel.
    if (!entry || name != entry->name) return found_.unknown.push_back(name);
    found_.error = "Unexpected value after '--" + name + "'.";
  }

  // Reached only when the option is the last word, since getopt_long takes whatever follows as the
  // value: in `--mqtt --json` the broker is "--json". Only long options require a value, so optopt
  // is a long code here.
  void missingValue() {
    const std::string name = NameIn(lastWord());
    const OptionEntry* entry = entryOf(optopt);
    if (!entry || name != entry->name) return found_.unknown.push_back(name);
    found_.error = "Missing value after '--" + name + "'.";
  }

  std::vector<std::string> words_;
  std::vector<char*> argv_;
  std::vector<const OptionEntry*> table_;
  Found found_;
};

// Names come in the order given and without dashes: `--foo --bar` gives "Unknown options: foo,
// bar."
std::string UnknownText(const std::vector<std::string>& names) {
  if (names.size() == 1) return "Unknown option '" + names.front() + "'.";
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return "Unknown options: " + list + ".";
}

// The program is named in the refusal as in every other answer.
CommandLine Refused(std::string why, ProgramKind kind) {
  CommandLine result;
  result.options.program = kind;
  result.action = CommandLine::Action::Refuse;
  result.text = std::move(why);
  return result;
}

}  // namespace

const char* ProgramName(ProgramKind kind) {
  return kind == ProgramKind::Daemon ? "zonbeld" : "zonbel";
}

// Says zonbel for the daemon too, unlike ProgramName.
std::string VersionLine() { return std::string("zonbel ") + ZONBEL_VERSION; }

// --calls' number: digits only, from 1 to the most; none for anything else.
std::optional<int> CallsCount(const std::string& given) {
  // Six digits are enough for kMostCalls and keep stoi from overflowing. Leading zeros count:
  // 000020 is 20, but 0000020 is refused.
  if (given.empty() || given.size() > 6 || !AllDigits(given.c_str())) return std::nullopt;
  const int count = std::stoi(given);
  if (count < 1 || count > kMostCalls) return std::nullopt;
  return count;
}

// What only goes with something else, or not with it; empty when all is well.
std::string MismatchOf(const Found& found) {
  // Only the first conflict is told: --calls with both --set and --json draws the sentence about
  // --set.
  const bool settings = found.set || found.options.showSettings;
  if (found.calls && settings) return "--calls goes with neither --set nor --show-settings.";
  if (found.options.json && !found.calls) return "--json goes only with --calls.";
  return {};
}

// The order of the checks decides which answer wins. Bad values and unknown options come before
// the help, so `--help --foo` is refused; free words, mismatches and the number of calls come
// after it, so `--help foo` shows the help.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, ProgramKind kind) {
  const std::vector<const OptionEntry*> table = OptionTable(kind);
  Found found = Reader(arguments, table).read();
  if (!found.error.empty()) return Refused(found.error, kind);
  if (!found.unknown.empty()) return Refused(UnknownText(found.unknown), kind);
  CommandLine result;
  result.options.program = kind;
  if (found.help) {
    result.action = CommandLine::Action::ShowHelp;
    result.text = HelpText(table, kind);
    return result;
  }
  if (found.version) {
    result.action = CommandLine::Action::ShowVersion;
    result.text = VersionLine();
    return result;
  }
  // After --set, further NAME=VALUE words belong to it.
  if (!found.freeWords.empty() && !found.set)
    return Refused("Unexpected argument '" + found.freeWords.front() + "'.", kind);
  // `--config-dir=` gives an empty value, which in the options would mean the default folder;
  // configDirGiven tells the two apart.
  if (found.configDirGiven && found.options.configDir.empty())
    return Refused("--config-dir needs a folder.", kind);
  if (std::string mismatch = MismatchOf(found); !mismatch.empty()) return Refused(mismatch, kind);
  // Replaces the whole struct, the program kind set above included.
  result.options = std::move(found.options);
  if (found.calls) {
    std::optional<int> count = CallsCount(*found.calls);
    // Only found.options has been moved from; found.calls is a member of its own and can still be
    // quoted.
    if (!count)
      return Refused("--calls takes a number of calls from 1 to " + std::to_string(kMostCalls) +
                         ", not '" + *found.calls + "'.",
                     kind);
    result.options.calls = *count;
    result.action = CommandLine::Action::ShowCalls;
  }
  if (found.set) result.options.settingsToSet = std::move(found.assignments);
  // Set again because the moved options brought Found's default, Desktop.
  result.options.program = kind;
  // zonbeld has no option for this, so its kind alone turns it on.
  if (kind == ProgramKind::Daemon) result.options.headless = true;
  // MismatchOf has refused --calls together with either of these, so this never replaces
  // ShowCalls.
  if (found.set || result.options.showSettings) result.action = CommandLine::Action::Settings;
  return result;
}

// Reads copies of the words, so main's argv stays as it was and the result does not point into it.
CommandLine ParseCommandLine(int argc, char** argv, ProgramKind kind) {
  return ParseCommandLine(std::vector<std::string>(argv, argv + argc), kind);
}

}  // namespace zonbel
