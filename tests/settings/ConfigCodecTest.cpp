// The 112-byte layout and what a short or long file does to the record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "settings/ConfigCodec.h"

namespace zonbel {
namespace {

// Checks the settings record against its bytes, both ways. EncodeSettings gives the record's
// bytes, and DecodeSettingsInto lays a file over a record that already holds values, so what the
// file does not reach keeps its earlier value. The sample bytes run from 0x41 to 0x5A and start
// again at byte 26; none is zero, so a text field filled from them has no end mark.
std::vector<std::uint8_t> sampleFile(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0x41 + i % 26);
  return bytes;
}

// The offsets follow from the widths: 42 bytes of number, then 15 of message end at 57, where the
// four-byte integers begin; the rings at 108 end the 112 bytes.
TEST(ConfigCodec, DefaultsEncodeAtTheirOffsetsLittleEndian) {
  ConfigBytes bytes = EncodeSettings(DefaultSettings());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "853-1212");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 42)), "999-Time");
  const std::uint8_t seconds[] = {15, 0, 0, 0}, minutes[] = {5, 0, 0, 0}, port[] = {2, 0, 0, 0},
                     rings[] = {2, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data() + 57, seconds, 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 61, minutes, 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 65, port, 4), 0);
  EXPECT_EQ(std::memcmp(bytes.data() + 108, rings, 4), 0);
}

TEST(ConfigCodec, FilesOfEachLengthReplaceAsFarAsTheyReach) {
  const SettingsRecord defaults = DefaultSettings();
  const ConfigBytes defaultBytes = EncodeSettings(defaults);
  for (std::size_t size : {0u, 50u, 112u, 200u}) {
    auto file = sampleFile(size);
    SettingsRecord record = defaults;
    DecodeSettingsInto(record, file.data(), file.size());
    ConfigBytes got = EncodeSettings(record);
    for (std::size_t i = 0; i < kConfigFileSize; ++i) {
      // With 50 bytes, byte 49 is 0x41 + 23 = 0x58 from the file and byte 50 is the default's.
      // With 200, the bytes from 112 on are ignored.
      std::uint8_t expected = i < size ? file[i] : defaultBytes[i];
      ASSERT_EQ(got[i], expected) << "file of " << size << " bytes, byte " << i;
    }
  }
}

TEST(ConfigCodec, FiftyBytesReplaceTheNumberAndEightBytesOfTheMessage) {
  auto file = sampleFile(50);
  SettingsRecord record = DefaultSettings();
  DecodeSettingsInto(record, file.data(), file.size());
  EXPECT_EQ(std::memcmp(record.CfgNumber.data(), file.data(), 42), 0);
  EXPECT_EQ(std::memcmp(record.CfgSend.data(), file.data() + 42, 8), 0);
  // The message has 15 bytes, so 50 - 42 = 8 are replaced and 7 stay. The first of those 7 is the
  // zero that ended "999-Time".
  EXPECT_EQ(std::memcmp(record.CfgSend.data() + 8, DefaultSettings().CfgSend.data() + 8, 7), 0);
  EXPECT_EQ(record.CfgSeconds, 15);
  EXPECT_EQ(record.CfgRings, 2);
}

TEST(ConfigCodec, ReservedRegionsAndTailBytesRoundTrip) {
  SettingsRecord record = DefaultSettings();
  for (std::size_t i = 0; i < record.CfgReserved1.size(); ++i) record.CfgReserved1[i] = static_cast<std::uint8_t>(0xA0 + i);
  for (std::size_t i = 0; i < record.CfgReserved2.size(); ++i) record.CfgReserved2[i] = static_cast<std::uint8_t>(0x10 + i);
  // The text and its zero take bytes 0 to 8, so these six fill 9 to 14, the end of the field.
  std::memcpy(record.CfgSend.data() + 9, "garbag", 6);  // after the text's zero
  // The codec passes integers through as they are, with no check of their range.
  record.CfgMinutes = -3;
  record.CfgComPort = 0x7fffffff;
  ConfigBytes bytes = EncodeSettings(record);
  // Starts from zeros rather than the defaults, so a field the decoding left out would show.
  SettingsRecord back{};
  DecodeSettingsInto(back, bytes.data(), bytes.size());
  EXPECT_EQ(back, record);
  EXPECT_EQ(TextOf(back.CfgSend), "999-Time");
}

// TextOf must stop at the field's width when no zero ends the text, and not run on into the next
// field.
TEST(ConfigCodec, ATextWithoutAZeroIsTakenWhole) {
  auto file = sampleFile(112);
  SettingsRecord record = DefaultSettings();
  DecodeSettingsInto(record, file.data(), file.size());
  EXPECT_EQ(TextOf(record.CfgNumber).size(), 42u);
  EXPECT_EQ(TextOf(record.CfgSend).size(), 15u);
}

}  // namespace
}  // namespace zonbel
