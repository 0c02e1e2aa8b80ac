#pragma once
// Reading and writing ZONBEL.CFG.
#include <functional>
#include <string>

#include "settings/ConfigPath.h"
#include "settings/FileRewrite.h"
#include "settings/SettingsRecord.h"

namespace zonbel {

class SettingsFolder;

// Reads the file into `record` as far as it reaches (see DecodeSettingsInto). A file that
// cannot be opened, or is no plain file (a FIFO, a device, a folder), changes nothing and is
// no failure; nothing is opened that could block start-up. A file, or folder, that the trust
// rule refuses (see ConfigFileRefusal) is read as missing. A save under way is waited for, so
// that a file rewritten in place is never read half-written.
void LoadConfig(const ExePathParts& exePath, SettingsRecord& record);
void LoadConfig(const SettingsFolder& folder, SettingsRecord& record);

// Writes the 112 bytes so that the old file survives any failure and stays the same file
// (see RewriteFile): a symlinked ZONBEL.CFG writes the file it leads to, owner and mode stay,
// and a writable ZONBEL.CFG in a folder that takes no new file is rewritten in place. A file
// that may not be written fails with "Cannot create file %s" before anything is written; a
// failed write fails with the system's reason. A file or folder that the trust rule refuses is
// never written: the save fails with the refusal's line. A missing settings folder is made.
// The save holds the folder's lock (settings/ConfigLock.h) while it writes.
void SaveConfig(const ExePathParts& exePath, const SettingsRecord& record,
                const WriteBytes& writeBytes = {});

// Reads, changes and writes the file under one lock, so that writers at the same time each
// change it whole and none loses another's change: `change` gets what the file holds (on the
// built-in values, as LoadConfig reads it) and returns whether to write the result. Fails as
// SaveConfig does, before `change` is called when the file is refused. A missing folder is
// made only when `change` writes: it is first asked on the built-in values, then again on what
// the file holds once the folder is there.
void UpdateConfig(const ExePathParts& exePath, const std::function<bool(SettingsRecord&)>& change,
                  const WriteBytes& writeBytes = {});

}  // namespace zonbel
