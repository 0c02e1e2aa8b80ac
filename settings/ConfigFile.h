#pragma once
// Reading and writing ZONBEL.CFG.
#include <functional>
#include <string>
#include <sys/types.h>

#include "settings/ConfigPath.h"
#include "settings/SettingsRecord.h"

namespace zonbel {

// Reads the file into `record` as far as it reaches (see DecodeSettingsInto). A file that
// cannot be opened changes nothing and is no failure.
void LoadConfig(const ExePathParts& exePath, SettingsRecord& record);

// How bytes reach the disk; a test puts a failing one in its place.
using WriteBytes = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Writes the 112 bytes so that the old file survives any failure: into a temporary file in
// the same folder, every write and the close checked, flushed to disk, then renamed over
// ZONBEL.CFG. A file or folder that may not be written fails with "Cannot create file %s"
// before anything is written; a failed write removes the temporary file and fails with the
// system's reason. Either way ZONBEL.CFG stays byte for byte as it was.
void SaveConfig(const ExePathParts& exePath, const SettingsRecord& record,
                const WriteBytes& writeBytes = {});

}  // namespace zonbel
