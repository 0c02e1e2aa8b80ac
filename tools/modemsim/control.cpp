/*
 * Turns one line of control input into a command for the simulator, or into a message saying why
 * it is refused, and turns replies back into single lines. parseControl trims the line, splits off
 * the verb and hands the rest to that verb's parser; verbs without an argument are looked up in a
 * table. The parsers share no state and return bad input as error text. Verbs match in lower case
 * only.
 */
#include "control.hpp"

#include <array>
#include <cctype>
#include <charconv>

namespace modemsim {
namespace {

using Verb = ControlCommand::Verb;

// The largest count accepted; the check and its error message both use it, so they agree.
constexpr int kMaxBurst = 1000;

// Strips spaces and tabs only; text made of nothing else comes back empty.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Both are views into the caller's line, so they must not outlive it.
struct Words {
    std::string_view verb;
    std::string_view rest;
};

// Expects trimmed text: a leading blank would give an empty verb. "ring  3" splits into "ring" and
// "3".
Words splitVerb(std::string_view line) {
    const auto space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return {line, {}};
    return {line.substr(0, space), trim(line.substr(space))};
}

ControlCommand commandFor(Verb verb) {
    ControlCommand command;
    command.verb = verb;
    return command;
}

ParsedControl ok(ControlCommand command) { return {std::move(command), {}}; }

ParsedControl fail(std::string why) { return {std::nullopt, std::move(why)}; }

// Without an argument the count keeps its default. Otherwise the number must fill the whole
// argument: "5x" stops short of the end, an overflowing number sets ec, and 0 and 1001 are out of
// range.
ParsedControl parseRing(std::string_view rest) {
    if (rest.empty()) return ok(commandFor(Verb::Ring));
    int count = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
    if (ec != std::errc{} || end != rest.data() + rest.size() || count < 1 || count > kMaxBurst) {
        return fail("ring takes a count from 1 to " + std::to_string(kMaxBurst));
    }
    auto command = commandFor(Verb::Ring);
    command.count = count;
    return ok(command);
}

ParsedControl parseOutcome(Verb verb, std::string_view rest) {
    const auto outcome = parseDialOutcome(rest);
    // An outcome without a result code can be preset for later dials but not given as an answer,
    // so the two verbs list different names in their errors.
    const bool answerable = outcome && resultCode(*outcome);
    if (!outcome || (verb == Verb::Answer && !answerable)) {
        const auto names = verb == Verb::Answer ? answerNames() : outcomeNames();
        return fail("expected one of: " + std::string(names));
    }
    auto command = commandFor(verb);
    command.outcome = *outcome;
    return ok(command);
}

// Gives -1 for a character that is no hex digit. The cast matters because std::tolower is
// undefined for negative char values.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Blanks are dropped before pairing, so "0d 0a" and "0d0a" give the same two bytes; "4f" becomes 4
// * 16 + 15 = 79.
ParsedControl parseRaw(std::string_view rest) {
    std::string digits;
    for (const char c : rest) {
        if (c != ' ' && c != '\t') digits += c;
    }
    std::string bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = hexValue(digits[i]);
        const int low = hexValue(digits[i + 1]);
        if (high < 0 || low < 0) break;
        bytes += static_cast<char>(high * 16 + low);
    }
    // This one comparison catches both a bad digit and an odd count: "0dzz" stops after one byte,
    // 2 against 4 digits, and "0d0" also yields one, 2 against 3.
    if (digits.empty() || bytes.size() * 2 != digits.size()) {
        return fail("raw takes hex bytes, e.g. raw 0d 0a 52 49 4e 47");
    }
    auto command = commandFor(Verb::Raw);
    command.bytes = std::move(bytes);
    return ok(command);
}

// Only one blank after the verb is dropped, so "say  hi" sends " hi" and CR LF; a bare "say" sends
// just CR LF.
ParsedControl parseSay(std::string_view rest) {
    auto command = commandFor(Verb::Say);
    command.bytes = std::string(rest) + "\r\n";
    return ok(command);
}

struct Plain {
    std::string_view name;
    Verb verb;
};

constexpr std::array<Plain, 8> kPlainVerbs{{
    {"stop", Verb::Stop},
    {"hangup", Verb::Hangup},
    {"close", Verb::Close},
    {"plug", Verb::Plug},
    {"replug", Verb::Replug},
    {"status", Verb::Status},
    {"help", Verb::Help},
    {"quit", Verb::Quit},
}};

// The last parser tried, so a verb that nothing else took ends here as unknown.
ParsedControl parsePlain(const Words& words) {
    for (const auto& plain : kPlainVerbs) {
        if (plain.name != words.verb) continue;
        if (!words.rest.empty()) return fail(std::string(plain.name) + " takes no argument");
        return ok(commandFor(plain.verb));
    }
    return fail("unknown command '" + std::string(words.verb) + "' (try help)");
}

}  // namespace

ParsedControl parseControl(std::string_view line) {
    const auto text = trim(line);
    // A blank line yields neither a command nor an error.
    if (text.empty()) return {};
    const auto words = splitVerb(text);
    if (words.verb == "ring") return parseRing(words.rest);
    if (words.verb == "answer") return parseOutcome(Verb::Answer, words.rest);
    if (words.verb == "preset") return parseOutcome(Verb::Preset, words.rest);
    if (words.verb == "raw") return parseRaw(words.rest);
    // say keeps the text as typed, spaces inside included.
    if (words.verb == "say") return parseSay(text.size() > 3 ? text.substr(4) : std::string_view{});
    return parsePlain(words);
}

std::string Reply::toLine() const {
    std::string line = ok ? "ok" : "error";
    if (text.empty()) return line;
    line += ' ';
    // A control client reads exactly one line per command.
    for (const char c : text) {
        // Text "a\nb" in a good reply becomes "ok a; b".
        if (c == '\n') {
            line += "; ";
        } else {
            line += c;
        }
    }
    return line;
}

// Written by hand, so a new verb or outcome must be added here too. The last line has no newline,
// which would otherwise leave a trailing "; " in the reply.
std::string_view helpText() {
    return "ring            send one RING now\n"
           "ring N          ring N times, one every ring interval\n"
           "stop            end a ring burst\n"
           "answer OUTCOME  answer the program's dial: busy nocarrier noanswer nodialtone connect\n"
           "                error voice\n"
           "hangup          drop a call (online or dialing): NO CARRIER\n"
           "preset OUTCOME  what later dials get: busy silence nocarrier noanswer nodialtone connect error\n"
           "                voice ask\n"
           "say TEXT        send TEXT and CR LF to the program\n"
           "raw HEX...      send bytes, e.g. raw 0d 0a 4f 4b 0d 0a\n"
           "close           close the pty: the program sees the modem gone (unplugged)\n"
           "plug            a new pty after close, the link pointed at it (plugged in again)\n"
           "replug          close and plug at once\n"
           "status          show the modem's state\n"
           "help            this list\n"
           "quit            end the simulator";
}

}  // namespace modemsim
