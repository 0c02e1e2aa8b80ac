#pragma once

#include "options.hpp"
#include "record.hpp"

#include <optional>
#include <string>

namespace modemsim {

// How a person at a terminal sees the session: what the program sent, the
// modem's answers, rings, and the number the program dialed standing out.
// Echo bytes and other detail stay in the transcript.
std::optional<std::string> renderForTerminal(const Record& record, bool color);

std::string terminalHeader(const std::string& slavePath, const Options& options, bool color);

}  // namespace modemsim
