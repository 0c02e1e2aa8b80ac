#pragma once
// Code page 1252, the single-byte text of the edit fields and of the settings record: every
// byte is one character. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// stand for the control characters of the same number, so that every byte has a character
// and every byte of ZONBEL.CFG comes back from a field as it went in.
#include <optional>
#include <string>
#include <string_view>

namespace zonbel {

// The character a byte stands for, as a Unicode code point.
char32_t CharacterOf1252(unsigned char byte);

// The byte for a Unicode code point; none for a character code page 1252 does not have.
std::optional<unsigned char> ByteOf1252(char32_t character);

// Bytes of the code page as UTF-8: a caller's name from the modem, for JSON, MQTT and the
// event program's environment.
std::string Utf8From1252(std::string_view bytes);

// Characters as bytes of the code page; none when a character of `text` has no byte there.
std::optional<std::string> ToSingleByte(std::u32string_view text);

}  // namespace zonbel
