/*
 * Builds the record's starting values; fields not set here keep the zeros of their initializers.
 */
#include "SettingsRecord.h"

namespace zonbel {

SettingsRecord DefaultSettings() {
  SettingsRecord record;
  SetText(record.CfgNumber, "853-1212");
  SetText(record.CfgSend, "999-Time");
  record.CfgSeconds = 15;
  record.CfgMinutes = 5;
  record.CfgComPort = 2;
  record.CfgRings = 2;
  return record;
}

}  // namespace zonbel
