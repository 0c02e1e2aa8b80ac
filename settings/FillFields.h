#pragma once
// What the six settings fields show of the record at start-up.
#include "settings/SettingsRecord.h"
#include "settings/TakeOver.h"

namespace zonbel {

// The record's texts as they stand; each number as its digits when they fit the field's
// places. A negative number, or one with more digits than the field has places, shows as
// blank places, so that it is refused or taken over as an empty field would be rather than
// turned into another value (a stored port of -1 must not become port 1).
SettingsFieldTexts FieldTextsOf(const SettingsRecord& record);

// One mask field's text for a stored number: its digits, or `places` blanks.
std::string MaskTextOf(std::int32_t value, int places);

}  // namespace zonbel
