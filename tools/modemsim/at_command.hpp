#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace modemsim {

struct AtCommand {
    std::string text;                       // from "AT" to the end of the line
    std::optional<std::string> dialString;  // set when the line holds a D command
};

// A command line as a Hayes modem reads it: everything before the first "AT"
// (any case) is line noise, and a line without "AT" is no command at all.
std::optional<AtCommand> parseAtLine(std::string_view line);

}  // namespace modemsim
