#pragma once
// Taking the six settings fields over into the record when the user leaves one of them.
#include <string>

#include "settings/SettingsRecord.h"

namespace zonbel {

// The fields' texts as they stand; a mask field's text is what it displays, "_" included.
struct SettingsFieldTexts {
  std::string rings, minutes, number, seconds, comPort, send;
};

// Compares each field with the record (rings, minutes, number, seconds, port, message) and
// stores the ones that differ: a mask field by its number from text, a plain field byte for
// byte. A text longer than its record field is compared and stored as the record can hold
// it (41 or 14 characters). Returns whether anything differed.
bool TakeOverFields(const SettingsFieldTexts& fields, SettingsRecord& record);

}  // namespace zonbel
