#pragma once
// The core of the caller-ID fuzz target: arbitrary bytes from the modem through the caller-ID
// reader, each report that says who called written to the call log as "Caller ..." as the
// main window writes it. Returns what went wrong, or an empty text when every check held.
// The fuzz target and a plain test both run it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zonbel {

std::string RunCallerIdLogInput(const std::uint8_t* data, std::size_t size);

}  // namespace zonbel
