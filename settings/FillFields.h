#pragma once
// What the six settings fields show of the record at start-up.
#include "settings/SettingsRecord.h"
#include "settings/TakeOver.h"

namespace zonbel {

// The digit places of the four mask fields, as the window lays them out.
inline constexpr int kRingsPlaces = 1, kMinutesPlaces = 1, kSecondsPlaces = 2, kComPortPlaces = 1;

// The record's texts as they stand; each number as its digits, cut to the field's places as
// the field itself cuts a longer text (stored 10 rings show as "1"). A negative number shows
// as blank places, so that it is refused or taken over as an empty field would be rather than
// turned into another value (a stored port of -1 must not become port 1).
SettingsFieldTexts FieldTextsOf(const SettingsRecord& record);

// One mask field's text for a stored number: its leading digits, or `places` blanks.
std::string MaskTextOf(std::int32_t value, int places);

}  // namespace zonbel
