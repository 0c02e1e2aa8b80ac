#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

// Cuts a byte stream (stdin, a control client) into command lines. A line
// ends at LF; a CR before it is dropped so that "ring\r\n" from a terminal
// program works too.
class LineSplitter {
public:
    std::vector<std::string> feed(std::string_view bytes);
    // What is left when the stream ends without a final newline.
    std::optional<std::string> finish();

private:
    std::string partial_;
};

}  // namespace modemsim
