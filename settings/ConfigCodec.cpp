/*
 * Maps the settings record to and from a fixed byte image, each field at an explicit offset, so
 * that neither padding in the struct nor the machine's byte order reaches the file. Both
 * directions use the same offsets, and decoding starts from an encoding of the old record; a field
 * added to one direction only would be lost or reset.
 */
#include "ConfigCodec.h"

#include <algorithm>
#include <cstring>

namespace zonbel {

namespace {

// Offsets of the fields in the file.
constexpr std::size_t kNumberAt = 0, kSendAt = 42, kSecondsAt = 57, kMinutesAt = 61,
                      kComPortAt = 65, kReserved1At = 69, kReserved2At = 83, kRingsAt = 108;

// Lowest byte first: 300 is stored as 2C 01 00 00. The shifts work on an unsigned copy, so
// negative values keep their bit pattern.
void putInt(ConfigBytes& bytes, std::size_t at, std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t getInt(const ConfigBytes& bytes, std::size_t at) {
  std::uint32_t u = 0;
  for (std::size_t i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// Nothing checks the length here: the offset plus the field's size must stay within the image.
template <typename Field>
void putBytes(ConfigBytes& bytes, std::size_t at, const Field& field) {
  std::memcpy(bytes.data() + at, field.data(), field.size());
}

template <typename Field>
void getBytes(const ConfigBytes& bytes, std::size_t at, Field& field) {
  std::memcpy(field.data(), bytes.data() + at, field.size());
}

}  // namespace

ConfigBytes EncodeSettings(const SettingsRecord& record) {
  ConfigBytes bytes{};
  putBytes(bytes, kNumberAt, record.CfgNumber);
  putBytes(bytes, kSendAt, record.CfgSend);
  putInt(bytes, kSecondsAt, record.CfgSeconds);
  putInt(bytes, kMinutesAt, record.CfgMinutes);
  putInt(bytes, kComPortAt, record.CfgComPort);
  putBytes(bytes, kReserved1At, record.CfgReserved1);
  putBytes(bytes, kReserved2At, record.CfgReserved2);
  putInt(bytes, kRingsAt, record.CfgRings);
  return bytes;
}

void DecodeSettingsInto(SettingsRecord& record, const std::uint8_t* bytes, std::size_t size) {
  // A file of 59 bytes replaces only the two low bytes of CfgSeconds, at 57 and 58; its two high
  // bytes and the fields after it come from the old record.
  ConfigBytes merged = EncodeSettings(record);
  if (size > 0) std::memcpy(merged.data(), bytes, std::min(size, kConfigFileSize));
  getBytes(merged, kNumberAt, record.CfgNumber);
  getBytes(merged, kSendAt, record.CfgSend);
  record.CfgSeconds = getInt(merged, kSecondsAt);
  record.CfgMinutes = getInt(merged, kMinutesAt);
  record.CfgComPort = getInt(merged, kComPortAt);
  getBytes(merged, kReserved1At, record.CfgReserved1);
  getBytes(merged, kReserved2At, record.CfgReserved2);
  record.CfgRings = getInt(merged, kRingsAt);
}

}  // namespace zonbel
