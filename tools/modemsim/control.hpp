#pragma once

#include "dial_outcome.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace modemsim {

// A command from the person or the test driving the simulator.
struct ControlCommand {
    enum class Verb { Ring, Stop, Answer, Hangup, Preset, Say, Raw, Close, Plug, Replug, Status, Help, Quit };
    Verb verb = Verb::Status;
    int count = 0;                               // Ring: 0 for one ring now, N for a burst
    DialOutcome outcome = DialOutcome::Silence;  // Answer, Preset
    std::string bytes;                           // Say, Raw: what to send
    bool operator==(const ControlCommand&) const = default;
};

struct ParsedControl {
    std::optional<ControlCommand> command;  // none for a blank line
    std::string error;                      // set when the line is no valid command
};

ParsedControl parseControl(std::string_view line);

// The answer to one command line: "ok", "ok <text>" or "error <text>".
struct Reply {
    bool ok = true;
    std::string text;
    // One line, as a control client gets it.
    std::string toLine() const;
};

// Several lines for a person at a terminal.
std::string_view helpText();

}  // namespace modemsim
