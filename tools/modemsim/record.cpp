/*
 * Turns records into single text lines and engine events into records. formatRecord() joins the
 * time, the tag and an escaped detail, and both the transcript and the piped stdout view print
 * what it returns. toRecord() adds the time its caller passes in, so several events can share one
 * stamp.
 */
#include "record.hpp"

#include "escape.hpp"

#include <cstdio>

namespace modemsim {

std::string_view recordTag(Record::Kind kind) {
    switch (kind) {
        case Record::Kind::Pty: return "PTY";
        case Record::Kind::Link: return "LINK";
        case Record::Kind::Rx: return "RX";
        case Record::Kind::Tx: return "TX";
        case Record::Kind::Cmd: return "CMD";
        case Record::Kind::Dial: return "DIAL";
        case Record::Kind::Cancel: return "CANCEL";
        case Record::Kind::Result: return "RESULT";
        case Record::Kind::Ring: return "RING";
        case Record::Kind::Ctl: return "CTL";
        case Record::Kind::Close: return "CLOSE";
        case Record::Kind::Plug: return "PLUG";
        case Record::Kind::Exit: return "EXIT";
    }
    return "?";
}

std::string formatTime(Millis time) {
    const auto ms = time.count();
    char text[32];
    // Whole seconds and the padded remainder: 12045 ms gives 12 and 45, printed as "12.045".
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

std::string formatRecord(const Record& record) {
    std::string line = formatTime(record.time);
    line += ' ';
    line += recordTag(record.kind);
    // Rx and Tx always get a quoted detail, even an empty one; the other kinds end after the tag
    // when there is none, without a trailing space.
    const bool bytes = record.kind == Record::Kind::Rx || record.kind == Record::Kind::Tx;
    if (bytes || !record.detail.empty()) {
        line += ' ';
        // Escaped either way: a line noise byte in a dial string must not break the line.
        line += bytes ? quoted(record.detail) : escapeBytes(record.detail);
    }
    return line;
}

Record toRecord(const EngineEvent& event, Millis time) {
    switch (event.kind) {
        case EngineEvent::Kind::Command: return {time, Record::Kind::Cmd, event.text};
        case EngineEvent::Kind::Dial: return {time, Record::Kind::Dial, event.text};
        case EngineEvent::Kind::Cancel: return {time, Record::Kind::Cancel, event.text};
        case EngineEvent::Kind::Result: return {time, Record::Kind::Result, event.text};
        case EngineEvent::Kind::Ring: return {time, Record::Kind::Ring, event.text};
    }
    // Only a kind without a case above gets here; it is still logged, as a result.
    return {time, Record::Kind::Result, event.text};
}

}  // namespace modemsim
