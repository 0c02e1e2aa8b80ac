#include "cli/Utf8Text.h"

#include <cstdio>

namespace zonbel {

namespace {

struct Lead {
  std::size_t length;  // the bytes of the whole sequence; 0: no lead byte
  char32_t bits;       // the lead byte's share of the code point
  int low;             // the range of the second byte, narrower after some lead bytes so
  int high;            // that no overlong form, surrogate or code point past U+10FFFF passes
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, byte, 0, 0};
  if (byte < 0xc2) return {0, 0, 0, 0};  // a continuation byte, or an overlong lead
  if (byte < 0xe0) return {2, byte & 0x1fu, 0x80, 0xbf};
  if (byte < 0xf0) return {3, byte & 0x0fu, byte == 0xe0 ? 0xa0 : 0x80, byte == 0xed ? 0x9f : 0xbf};
  if (byte < 0xf5) return {4, byte & 0x07u, byte == 0xf0 ? 0x90 : 0x80, byte == 0xf4 ? 0x8f : 0xbf};
  return {0, 0, 0, 0};
}

// The character at `at` and its length; length 0 when the bytes there are no character.
std::size_t CharacterAt(std::string_view bytes, std::size_t at, char32_t& character) {
  const Lead lead = LeadOf(static_cast<unsigned char>(bytes[at]));
  if (lead.length == 0 || at + lead.length > bytes.size()) return 0;
  character = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    const int low = i == 1 ? lead.low : 0x80;
    const int high = i == 1 ? lead.high : 0xbf;
    if (byte < low || byte > high) return 0;
    character = (character << 6) | (byte & 0x3fu);
  }
  return lead.length;
}

}  // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view bytes, std::size_t* badAt) {
  std::u32string characters;
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t character = 0;
    const std::size_t length = CharacterAt(bytes, at, character);
    if (length == 0) {
      if (badAt) *badAt = at;
      return std::nullopt;
    }
    characters.push_back(character);
    at += length;
  }
  return characters;
}

std::string Utf8Of(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes += static_cast<char>(c);
  } else if (c < 0x800) {
    bytes += static_cast<char>(0xc0 | (c >> 6));
    bytes += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    bytes += static_cast<char>(0xe0 | (c >> 12));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    bytes += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    bytes += static_cast<char>(0xf0 | (c >> 18));
    bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    bytes += static_cast<char>(0x80 | (c & 0x3f));
  }
  return bytes;
}

std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t character = 0;
    if (const std::size_t length = CharacterAt(bytes, at, character)) {
      shown += bytes.substr(at, length);
      at += length;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(bytes[at]));
    shown += escaped;
    ++at;
  }
  return shown;
}

}  // namespace zonbel
