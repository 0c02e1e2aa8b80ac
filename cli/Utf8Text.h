#pragma once
// UTF-8, the encoding of the terminal's text, decoded strictly: no overlong forms, no
// surrogates, nothing beyond U+10FFFF, no sequence cut short. A value given in another
// encoding is refused rather than read as the wrong characters.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zonbel {

// The characters of `bytes`; none when they are not UTF-8, and then `badAt` (when given) is
// the place of the first byte that is no part of a character.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes, std::size_t* badAt = nullptr);

// One character as UTF-8.
std::string Utf8Of(char32_t character);

// `bytes` for a message: its UTF-8 as it is, every other byte as \xNN.
std::string ShownBytes(std::string_view bytes);

}  // namespace zonbel
