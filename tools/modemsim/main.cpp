// modemsim: a Hayes modem on a pseudo-terminal, for running and testing
// Zonbel without a modem or a phone line. See `modemsim --help`.

#include "options.hpp"
#include "simulator.hpp"
#include "view.hpp"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

modemsim::StdoutView chooseView(const modemsim::Options& options) {
    const bool forPerson = options.readStdin && !options.plain && ::isatty(STDIN_FILENO);
    const char* term = std::getenv("TERM");
    // Colour needs stdout to be a terminal as well, so output sent to a file or pipe gets none.
    const bool color = forPerson && ::isatty(STDOUT_FILENO) && term && std::strcmp(term, "dumb") != 0;
    return modemsim::StdoutView(forPerson, color);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const auto parsed = modemsim::parseOptions(args);
    // Help comes before the error: "--help --bogus" prints the usage, while "--bogus --help" stops
    // at the first argument and reports it.
    if (parsed.help) {
        // fputs needs a closing NUL, which a string_view does not promise; it is there because
        // usageText() returns a whole string literal.
        std::fputs(modemsim::usageText().data(), stdout);
        return EXIT_SUCCESS;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "modemsim: %s (see --help)\n", parsed.error.c_str());
        // A bad command line exits with 2, a failure while running with EXIT_FAILURE.
        return 2;
    }
    try {
        modemsim::Simulator simulator(parsed.options, chooseView(parsed.options));
        return simulator.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "modemsim: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
