#include "line_splitter.hpp"

#include <utility>

namespace modemsim {
namespace {

// A control line is a short command; a client that sends megabytes without a
// newline is not one.
constexpr std::size_t kMaxLine = 4096;

std::string withoutCr(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::vector<std::string> LineSplitter::feed(std::string_view bytes) {
    std::vector<std::string> lines;
    for (const char c : bytes) {
        if (c == '\n') {
            lines.push_back(withoutCr(std::exchange(partial_, {})));
        } else if (partial_.size() < kMaxLine) {
            partial_ += c;
        }
    }
    return lines;
}

std::optional<std::string> LineSplitter::finish() {
    if (partial_.empty()) return std::nullopt;
    return withoutCr(std::exchange(partial_, {}));
}

}  // namespace modemsim
