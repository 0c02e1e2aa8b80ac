#pragma once
// The core of the modem fuzz target: arbitrary bytes from the modem, in a state of the modem
// layer that the input's first byte picks, on the in-memory wire and the virtual-time loop.
// Returns what went wrong, or an empty text when every check held. The fuzz target and a
// plain test both run it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zonbel {

// The states the first byte picks from (its value modulo this count).
inline constexpr int kModemFuzzStarts = 6;

std::string RunModemFuzzInput(const std::uint8_t* data, std::size_t size);

}  // namespace zonbel
