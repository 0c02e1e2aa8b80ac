#pragma once

#include "modem_engine.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

struct Options {
    std::string linkPath;        // empty: no symlink
    std::string transcriptPath;  // empty: no transcript
    std::string controlPath;     // empty: no control socket
    EngineSettings engine;
    bool readStdin = true;  // commands on stdin, and its EOF ends the simulator
    bool plain = false;     // event lines on stdout even at a terminal
    bool operator==(const Options&) const = default;
};

struct ParsedOptions {
    Options options;
    bool help = false;
    std::string error;  // empty when the command line is fine
};

ParsedOptions parseOptions(const std::vector<std::string_view>& args);

std::string_view usageText();

}  // namespace modemsim
