#pragma once

#include <string>
#include <string_view>

namespace modemsim {

// Bytes as a person can read them on one line: \r, \n, \t, \", \\ and \xHH
// for anything else that is not printable ASCII.
std::string escapeBytes(std::string_view bytes);

// The same, in double quotes.
std::string quoted(std::string_view bytes);

}  // namespace modemsim
