/*
 * Converts between code page 1252 bytes and Unicode, one character at a time. Both directions use
 * the same table for 80 to 9F, so a byte turned into its character comes back as the same byte.
 * The string functions only loop over the single-character pair, and nothing here keeps state.
 */
#include "CodePage1252.h"

#include <cstddef>
#include <iterator>

namespace zonbel {

namespace {

// Bytes 80 to 9F; every other byte is the code point of its own number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};
constexpr unsigned char kFirstHigh = 0x80, kPastHigh = 0xA0;

}  // namespace

char32_t CharacterOf1252(unsigned char byte) {
  if (byte >= kFirstHigh && byte < kPastHigh) return kHighControls[byte - kFirstHigh];
  return byte;
}

std::optional<unsigned char> ByteOf1252(char32_t character) {
  // Characters 80 to 9F must go through the table: U+0081 is found there and gives 81, but U+0080
  // is not, as byte 80 stands for U+20AC, so it has no byte.
  if (character < kFirstHigh || (character >= kPastHigh && character <= 0xFF))
    return static_cast<unsigned char>(character);
  for (std::size_t i = 0; i < std::size(kHighControls); ++i)
    if (kHighControls[i] == character) return static_cast<unsigned char>(kFirstHigh + i);
  return std::nullopt;
}

std::string Utf8From1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    const char32_t c = CharacterOf1252(static_cast<unsigned char>(byte));
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // Two bytes: E9 becomes C3 A9.
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {  // every character of the code page lies below U+10000
      // Three bytes: byte 80 is U+20AC and becomes E2 82 AC.
      text.push_back(static_cast<char>(0xE0 | (c >> 12)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

std::optional<std::string> ToSingleByte(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t character : text) {
    std::optional<unsigned char> byte = ByteOf1252(character);
    // One character without a byte voids the whole text; no partial result is returned.
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace zonbel
