// Code page 1252 both ways: every byte has a character and comes back from it.
#include <gtest/gtest.h>

#include <iconv.h>

#include "components/CodePage1252.h"

namespace zonbel {
namespace {

TEST(CodePage1252, EveryByteComesBackFromItsCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    auto back = ByteOf1252(CharacterOf1252(static_cast<unsigned char>(byte)));
    ASSERT_TRUE(back.has_value()) << byte;
    EXPECT_EQ(*back, byte);
  }
}

TEST(CodePage1252, CharactersMapAsTheCodePageSays) {
  struct Case {
    char32_t character;
    std::optional<unsigned char> byte;
  } cases[] = {
      {U'A', 0x41},      {U'\u00E9', 0xE9}, {U'\u20AC', 0x80}, {U'\u2122', 0x99},
      {U'\u0178', 0x9F}, {U'\u00A0', 0xA0}, {U'\u00FF', 0xFF}, {U'\u0081', 0x81},
      {U'\u0080', {}},   {U'\u0100', {}},   {U'\u03A9', {}},   {U'\uFFFD', {}},
      {U'\U0001F600', {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ByteOf1252(c.character), c.byte) << std::hex << static_cast<unsigned>(c.character);
}

// The system's own converter agrees on every byte the code page defines.
TEST(CodePage1252, AgreesWithTheSystemsConverter) {
  iconv_t convert = ::iconv_open("UTF-32LE", "CP1252");
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv's own failure value
  if (convert == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1252 in iconv";
  int compared = 0;
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* inAt = &in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(convert, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1))
      continue;  // one of the five the code page leaves undefined
    char32_t expected = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
    EXPECT_EQ(CharacterOf1252(static_cast<unsigned char>(byte)), expected) << byte;
    ++compared;
  }
  ::iconv_close(convert);
  EXPECT_GE(compared, 251);
}

// A caller's name as the modem sends it reaches JSON as UTF-8: one, two and three bytes a
// character.
TEST(CodePage1252, NamesBecomeUtf8) {
  EXPECT_EQ(Utf8From1252("M\xDCLLER"), "M\xC3\x9CLLER");
  EXPECT_EQ(Utf8From1252("\x80 5"), "\xE2\x82\xAC 5");
  EXPECT_EQ(Utf8From1252("plain"), "plain");
}

}  // namespace
}  // namespace zonbel
