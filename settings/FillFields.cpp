/*
 * Turns a settings record into field texts: the four numbers go through MaskTextOf, the two texts
 * are copied out up to their first zero.
 */
#include "FillFields.h"

#include <string>

namespace zonbel {

namespace {
constexpr char kBlank = '_';
}  // namespace

std::string MaskTextOf(std::int32_t value, int places) {
  const auto size = static_cast<std::size_t>(places);
  if (value < 0) return std::string(size, kBlank);
  // With two places 120 gives "12", while 5 stays "5", unpadded.
  return std::to_string(value).substr(0, size);
}

SettingsFieldTexts FieldTextsOf(const SettingsRecord& record) {
  return {MaskTextOf(record.CfgRings, kRingsPlaces),
          MaskTextOf(record.CfgMinutes, kMinutesPlaces),
          TextOf(record.CfgNumber),
          MaskTextOf(record.CfgSeconds, kSecondsPlaces),
          MaskTextOf(record.CfgComPort, kComPortPlaces),
          TextOf(record.CfgSend)};
}

}  // namespace zonbel
