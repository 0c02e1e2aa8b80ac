#pragma once
// The byte layout of ZONBEL.CFG, both ways.
#include <cstddef>
#include <cstdint>

#include "settings/SettingsRecord.h"

namespace zonbel {

ConfigBytes EncodeSettings(const SettingsRecord& record);

// Reads a file's bytes into the record as the reader does field by field: the first
// min(size, 112) bytes replace the record's bytes at the same places; a field in which the
// file ends keeps the rest of its old bytes, later fields keep theirs entirely.
void DecodeSettingsInto(SettingsRecord& record, const std::uint8_t* bytes, std::size_t size);

}  // namespace zonbel
