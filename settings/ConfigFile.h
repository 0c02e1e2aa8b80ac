#pragma once
// Reading and writing ZONBEL.CFG.
#include <string>

#include "settings/ConfigPath.h"
#include "settings/FileRewrite.h"
#include "settings/SettingsRecord.h"

namespace zonbel {

// Reads the file into `record` as far as it reaches (see DecodeSettingsInto). A file that
// cannot be opened, or is no plain file (a FIFO, a device, a folder), changes nothing and is
// no failure; nothing is opened that could block start-up. A file, or folder, that the trust
// rule refuses (see ConfigFileRefusal) is read as missing.
void LoadConfig(const ExePathParts& exePath, SettingsRecord& record);

// Writes the 112 bytes so that the old file survives any failure and stays the same file
// (see RewriteFile): a symlinked ZONBEL.CFG writes the file it leads to, owner and mode stay,
// and a writable ZONBEL.CFG in a folder that takes no new file is rewritten in place. A file
// that may not be written fails with "Cannot create file %s" before anything is written; a
// failed write fails with the system's reason. A file or folder that the trust rule refuses is
// never written: the save fails with the refusal's line.
void SaveConfig(const ExePathParts& exePath, const SettingsRecord& record,
                const WriteBytes& writeBytes = {});

}  // namespace zonbel
