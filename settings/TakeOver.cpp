/*
 * Carries the field texts into the record, writing a value only where it differs, and reports
 * whether anything changed.
 */
#include "TakeOver.h"

#include "components/TextHelpers.h"

namespace zonbel {

namespace {

bool takeNumber(const std::string& text, std::int32_t& stored) {
  std::int32_t value = NumberFromText(text);
  if (value == stored) return false;
  stored = value;
  return true;
}

template <std::size_t N>
bool takeText(const std::string& text, std::array<char, N>& stored) {
  // Cut before comparing: a 20-character message is stored as 14, and uncut it would count as a
  // change on every call.
  std::string fitting = text.substr(0, N - 1);
  if (fitting == TextOf(stored)) return false;
  SetText(stored, fitting);
  return true;
}

}  // namespace

bool TakeOverFields(const SettingsFieldTexts& fields, SettingsRecord& record) {
  bool changed = false;
  // `|=` still runs the call once `changed` is true; `||` would skip the remaining fields.
  changed |= takeNumber(fields.rings, record.CfgRings);
  changed |= takeNumber(fields.minutes, record.CfgMinutes);
  changed |= takeText(fields.number, record.CfgNumber);
  changed |= takeNumber(fields.seconds, record.CfgSeconds);
  changed |= takeNumber(fields.comPort, record.CfgComPort);
  changed |= takeText(fields.send, record.CfgSend);
  return changed;
}

}  // namespace zonbel
