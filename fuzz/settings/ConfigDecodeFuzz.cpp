// Arbitrary file contents as ZONBEL.CFG: decoding must never crash, read out of bounds or
// produce a record that does not write back as the same bytes. The bytes are decoded from
// memory, as LoadConfig decodes what it read: going through the file system cost more than
// the decoding itself. Longer inputs check that the decoder takes one record's worth only.
#include <cstdint>
#include <cstdlib>

#include "settings/ConfigCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zonbel::ConfigBytes defaults = zonbel::EncodeSettings(zonbel::DefaultSettings());
  zonbel::SettingsRecord record = zonbel::DefaultSettings();
  zonbel::DecodeSettingsInto(record, data, size);
  zonbel::ConfigBytes written = zonbel::EncodeSettings(record);
  for (std::size_t i = 0; i < written.size(); ++i)
    if (written[i] != (i < size ? data[i] : defaults[i])) std::abort();
  (void)zonbel::TextOf(record.CfgNumber);
  (void)zonbel::TextOf(record.CfgSend);
  return 0;
}
