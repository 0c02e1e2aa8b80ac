#pragma once
// Small text rules that the whole program shares.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace zonbel {

// Number from text: leading white space skipped, one optional sign, decimal digits up to the
// first other character; no digits give 0. No overflow check: the value wraps as a 32-bit
// integer would.
std::int32_t NumberFromText(std::string_view text);

// A field's text read into a buffer of `bufferSize` bytes: at most bufferSize - 1 characters.
std::string ReadFieldText(std::string_view text, std::size_t bufferSize);

// The 24-character time text, "Tue Jun 03 14:05:09 1997": the day of the month with a leading
// zero, never a space. A year outside 0-9999 keeps only its last four digits, so the text
// always has its 24 characters.
std::string TimeText(const std::tm& local);

// The folder of a path: what comes before its last slash ("/" for a file at the root, "."
// for a bare name).
std::string FolderOf(const std::string& path);

// Letters a to z in upper case; every other byte unchanged.
char AsciiUpper(char c);
std::string AsciiUpper(std::string text);
// Letters A to Z in lower case; every other byte unchanged.
std::string AsciiLower(std::string text);

}  // namespace zonbel
