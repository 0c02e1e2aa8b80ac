/*
 * Checks the parsers of two settings texts by rules that must hold for whatever bytes come in, so
 * no expected output is needed. Both entry points parse the same bytes twice and compare: one
 * compares the values themselves, the other the decisions two lists make about callers drawn from
 * the input. The first rule broken ends the run with its message.
 */
#include "fuzz/settings/SettingsTextFuzzDriver.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "settings/CallersList.h"
#include "settings/ProgramIni.h"

namespace zonbel {

namespace {

// Gathered in one vector so that a single comparison covers them, unset against empty included. A
// field missing here goes unchecked.
std::vector<std::optional<std::string>> valuesOf(const ProgramIniSettings& ini) {
  return {ini.modemInit, ini.onEvent, ini.onEventTypes, ini.mqtt,   ini.mqttCa,
          ini.mqttCert,  ini.mqttKey, ini.mqttCommands, ini.history};
}

// A last line without a line end counts too: "a\nb" and "a\nb\n" both give 2, an empty text 0.
std::size_t linesIn(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
         (text.empty() || text.back() == '\n' ? 0 : 1);
}

// The callers that a line's first word would name, to ask the list about.
std::vector<CallerId> callersNamedIn(std::string_view text) {
  std::vector<CallerId> callers(1);  // no caller ID at all
  for (Withheld withheld : {Withheld::Private, Withheld::OutOfArea}) {
    CallerId caller;
    // Both withheld callers carry the same text, so only the kind of withholding tells them apart.
    caller.number = caller.name = "Private";
    caller.withheld = withheld;
    callers.push_back(caller);
  }
  // The three fixed callers count towards the 64, so at most 61 come from the text, which bounds
  // the work on long inputs.
  for (std::size_t at = 0; at < text.size() && callers.size() < 64;) {
    // A last line without a line end gives npos, which min turns into the text's size.
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    std::string_view word = line.substr(first, line.find_first_of(" \t\r", first) - first);
    CallerId caller;
    // Cut at the first star: "555*" asks about 555, and a lone "*" about an empty number.
    caller.number = std::string(word.substr(0, word.find('*')));
    callers.push_back(caller);
  }
  return callers;
}

}  // namespace

std::string RunProgramIniInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ProgramIniSettings ini = ParseProgramIni(text);
  for (const std::optional<std::string>& value : valuesOf(ini)) {
    if (!value) continue;
    // The explicit length keeps the zero byte in the set; a plain literal would end before it.
    if (value->find_first_of(std::string_view("\n\0", 2)) != std::string::npos)
      return "a value holds a line end or a zero byte";
    // The value must be one unbroken piece of the input, so a parser that joins or rewrites text
    // fails here.
    if (text.find(*value) == std::string_view::npos) return "a value is not the input's text";
  }
  if (valuesOf(ParseProgramIni(text)) != valuesOf(ini)) return "a second reading differs";
  return {};
}

std::string RunCallersListInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CallersListRead read = ParseCallersList(text);
  const std::size_t lines = linesIn(text);
  for (const std::string& problem : read.problems) {
    constexpr std::string_view kStart = "callers.conf line ";
    // Only a match at position 0 counts, since the number is read from right behind this prefix.
    if (problem.rfind(kStart, 0) != 0) return "a problem names no line: " + problem;
    std::size_t number = std::stoul(problem.substr(kStart.size()));
    if (number == 0 || number > lines) return "a problem names a line the input lacks";
  }
  if (read.problems.size() > lines) return "more problems than lines";
  const CallersListRead again = ParseCallersList(text);
  for (const CallerId& caller : callersNamedIn(text)) {
    std::optional<CallerRule> rule = read.list.decide(caller);
    if (rule && rule->name.find('\n') != std::string::npos) return "a name holds a line end";
    // Having a rule in one reading and none in the other counts as a difference too.
    if (rule != again.list.decide(caller)) return "a second reading decides otherwise";
  }
  return {};
}

}  // namespace zonbel
