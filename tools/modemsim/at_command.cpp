#include "at_command.hpp"

#include <cctype>

namespace modemsim {
namespace {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(std::string_view body, std::size_t i) {
    while (i < body.size() && isDigit(body[i])) ++i;
    return i;
}

std::optional<std::size_t> findAt(std::string_view line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (upper(line[i]) == 'A' && upper(line[i + 1]) == 'T') return i;
    }
    return std::nullopt;
}

// Moves past one command that is not a dial, so that the letter D inside
// "&D2" or "S7=60" is not taken for a dial.
std::size_t skipCommand(std::string_view body, std::size_t i) {
    const char c = upper(body[i]);
    if (c == '+') {
        // Extended commands run to the next ';'.
        const auto end = body.find(';', i);
        return end == std::string_view::npos ? body.size() : end + 1;
    }
    if (c == '&' || c == '\\' || c == '%') return skipDigits(body, i + 2);
    if (c == 'S') {
        i = skipDigits(body, i + 1);
        if (i < body.size() && body[i] == '=') return skipDigits(body, i + 1);
        if (i < body.size() && body[i] == '?') return i + 1;
        return i;
    }
    return skipDigits(body, i + 1);
}

// The dial string is the rest of the line after D, less the tone/pulse modifier.
std::string dialStringAfter(std::string_view rest) {
    if (!rest.empty() && (upper(rest.front()) == 'T' || upper(rest.front()) == 'P')) {
        rest.remove_prefix(1);
    }
    return std::string(rest);
}

std::optional<std::string> findDial(std::string_view body) {
    std::size_t i = 0;
    while (i < body.size()) {
        if (upper(body[i]) == 'D') return dialStringAfter(body.substr(i + 1));
        i = skipCommand(body, i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<AtCommand> parseAtLine(std::string_view line) {
    const auto at = findAt(line);
    if (!at) return std::nullopt;
    const auto text = line.substr(*at);
    return AtCommand{std::string(text), findDial(text.substr(2))};
}

}  // namespace modemsim
