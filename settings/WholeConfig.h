#pragma once
// Whether ZONBEL.CFG holds a whole set of settings to watch with unattended. The desktop reads
// whatever the file holds (a short file fills what it reaches, the rest keeps the built-in
// values) and the user sees the fields; a service must not: an emptied or cut-off file would
// page the built-in number, which is nobody's, and random bytes would give no port to watch.
#include <optional>
#include <string>

#include "settings/ConfigPath.h"
#include "settings/SettingsRecord.h"

namespace zonbel {

// Why `folder` gives no ZONBEL.CFG to read at all: none, one the trust rule refuses, no plain
// file, or one that cannot be read.
std::optional<std::string> SettingsFileProblem(const ExePathParts& folder);

struct WholeConfig {
  std::optional<SettingsRecord> settings;  // read from the file, when it holds a whole set
  std::string problem;                     // else why not, as one line
};

// The settings of `folder`'s ZONBEL.CFG, its bytes read once from one descriptor judged by the
// trust rule; or why it holds no whole set: the reasons of SettingsFileProblem, fewer than
// its 112 bytes, or a port no field can take (1 to 9).
WholeConfig ReadWholeConfig(const ExePathParts& folder);

}  // namespace zonbel
