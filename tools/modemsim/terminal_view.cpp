/*
 * Words the session for a person: renderForTerminal() turns a record into a line with a time
 * column, or into nothing for kinds that would only be noise, and terminalHeader() makes the text
 * shown once at the start. Colour is applied in paint() alone, so without it the same text comes
 * out with no escape codes.
 */
#include "terminal_view.hpp"

#include "control.hpp"
#include "escape.hpp"

namespace modemsim {
namespace {

// Parameters for the terminal's colour sequence, which paint() puts between "ESC[" and "m".
constexpr std::string_view kBold = "1";
constexpr std::string_view kDial = "1;30;43";  // bold black on yellow
constexpr std::string_view kRing = "36";
constexpr std::string_view kDim = "2";

std::string paint(std::string text, std::string_view style, bool color) {
    if (!color) return text;
    return "\033[" + std::string(style) + "m" + text + "\033[0m";
}

// Right-aligns the time in 9 columns and adds two spaces: "12.345" gets 3 spaces in front. Text
// thus starts after 11 columns, the same 11 that dialLines() uses to indent its second line. A
// longer time is not cut and shifts its line.
std::string stamp(const Record& record) {
    auto time = formatTime(record.time);
    return std::string(time.size() < 9 ? 9 - time.size() : 0, ' ') + time + "  ";
}

std::string dialLines(const Record& record, bool color) {
    const auto number = record.detail.empty() ? std::string("(nothing)") : escapeBytes(record.detail);
    return stamp(record) + paint(" PROGRAM DIALS  " + number + " ", kDial, color) + "\n" +
           std::string(11, ' ') +
           paint("pick the answer: answer busy|nocarrier|noanswer|nodialtone|connect|error|voice", kDim,
                 color);
}

std::string ringLine(const Record& record, bool color) {
    auto text = std::string("RING sent to the program");
    if (!record.detail.empty()) text += " (" + record.detail + ")";
    return stamp(record) + paint(text, kRing, color);
}

std::string describeDial(const EngineSettings& settings) {
    const auto outcome = settings.dialOutcome;
    // These two outcomes must be dealt with first: the last line dereferences the result code, so
    // it needs an outcome that has one.
    if (outcome == DialOutcome::Silence) return "no answer at all, until the program gives up";
    if (outcome == DialOutcome::Ask) return "nothing until you type 'answer OUTCOME'";
    return std::string(*resultCode(outcome)) + " after " + std::to_string(settings.dialDelay.count()) + " ms";
}

}  // namespace

std::optional<std::string> renderForTerminal(const Record& record, bool color) {
    switch (record.kind) {
        case Record::Kind::Rx:
            return stamp(record) + "program sent   " + paint(quoted(record.detail), kBold, color);
        case Record::Kind::Result: return stamp(record) + "modem answers  " + record.detail;
        case Record::Kind::Dial: return dialLines(record, color);
        case Record::Kind::Ring: return ringLine(record, color);
        case Record::Kind::Cancel: return stamp(record) + "program gave up the dial";
        case Record::Kind::Close: return stamp(record) + "pty closed: the program sees the modem gone";
        case Record::Kind::Plug: return stamp(record) + "plugged in again on " + record.detail;
        case Record::Kind::Exit: return stamp(record) + "simulator ends (" + record.detail + ")";
        // Pty, Link, Tx, Cmd and Ctl end here, and StdoutView::show() then prints nothing.
        default: return std::nullopt;
    }
}

std::string terminalHeader(const std::string& slavePath, const Options& options, bool color) {
    std::string text = paint("modemsim: a Hayes modem on " + slavePath, kBold, color) + "\n";
    if (!options.linkPath.empty()) text += "  the program finds it as " + options.linkPath + "\n";
    text += "  a dial gets " + describeDial(options.engine) + "\n";
    text += "  rings of a burst come every " + std::to_string(options.engine.ringInterval.count()) + " ms\n";
    text += "commands:\n";
    std::string_view help = helpText();
    while (!help.empty()) {
        const auto end = help.find('\n');
        text += "  " + std::string(help.substr(0, end)) + "\n";
        // Without a final newline, find() gives npos, and npos + 1 would wrap to 0 and repeat the
        // text for ever.
        help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
    }
    return text;
}

}  // namespace modemsim
