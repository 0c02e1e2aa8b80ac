// The terminal's UTF-8, decoded strictly: what passes, and where what does not stops being
// UTF-8.
#include <gtest/gtest.h>

#include "cli/Utf8Text.h"

namespace zonbel {
namespace {

TEST(Utf8Text, EachLengthOfCharacterDecodesAndEncodesBack) {
  struct Case {
    const char* bytes;
    std::u32string characters;
  } cases[] = {
      {"", U""},
      {"999-Time", U"999-Time"},
      {"\x7f", U"\x7f"},
      {"\xc2\x80\xc3\xa9\xdf\xbf", U"\u0080\u00e9\u07ff"},
      {"\xe0\xa0\x80\xe2\x82\xac\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf",
       U"\u0800\u20ac\ud7ff\ue000\uffff"},
      {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", U"\U00010000\U0010ffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.characters);
    std::string encoded;
    for (char32_t character : c.characters) encoded += Utf8Of(character);
    EXPECT_EQ(encoded, c.bytes);
    EXPECT_EQ(ShownBytes(c.bytes), c.bytes);
  }
}

// Overlong forms, surrogates, code points past U+10FFFF, lone continuation bytes and sequences
// cut short are refused at their first byte; a message shows each such byte as \xNN.
TEST(Utf8Text, WhatIsNoUtf8IsRefusedAtItsFirstByte) {
  struct Case {
    std::string bytes;
    std::size_t badAt;
    std::string shown;
  } cases[] = {
      {"caf\xe9", 3, "caf\\xE9"},                               // code page 1252's é
      {"\x80", 0, "\\x80"},                                     // a continuation byte alone
      {"\xc0\xaf", 0, "\\xC0\\xAF"},                            // "/" overlong in two bytes
      {"\xc1\xbf", 0, "\\xC1\\xBF"},                            // overlong in two bytes
      {"\xe0\x9f\xbf", 0, "\\xE0\\x9F\\xBF"},                   // overlong in three
      {"\xf0\x8f\xbf\xbf", 0, "\\xF0\\x8F\\xBF\\xBF"},          // overlong in four
      {"a\xed\xa0\x80", 1, "a\\xED\\xA0\\x80"},                 // a surrogate, U+D800
      {"\xf4\x90\x80\x80", 0, "\\xF4\\x90\\x80\\x80"},          // past U+10FFFF
      {"\xf5\x80\x80\x80", 0, "\\xF5\\x80\\x80\\x80"},          // no lead byte at all
      {"\xe2\x82", 0, "\\xE2\\x82"},                            // cut short at the end
      {"\xe2\x82x\xe2\x82\xac", 0, "\\xE2\\x82x\xe2\x82\xac"},  // cut short before a character
      {std::string("a\0\xff", 3), 2, std::string("a\0\\xFF", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::size_t badAt = 99;
    EXPECT_EQ(DecodeUtf8(c.bytes, &badAt), std::nullopt);
    EXPECT_EQ(badAt, c.badAt);
    EXPECT_EQ(ShownBytes(c.bytes), c.shown);
  }
}

}  // namespace
}  // namespace zonbel
