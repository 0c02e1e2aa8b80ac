#pragma once
// The cores of the fuzz targets for the settings folder's text files: arbitrary bytes as
// zonbel.ini and as callers.conf, parsed as the program parses what it read. Each returns what
// went wrong, or an empty text when every check held. The fuzz targets and a plain test both
// run them.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zonbel {

// Every value read is one line of the input's own text (no line end or zero byte in it), and
// the same bytes read again give the same settings.
std::string RunProgramIniInput(const std::uint8_t* data, std::size_t size);

// Every problem names a line the input has; a caller whose number is a rule's number gets a
// rule; no name holds a line end; the same bytes read again decide the same.
std::string RunCallersListInput(const std::uint8_t* data, std::size_t size);

}  // namespace zonbel
