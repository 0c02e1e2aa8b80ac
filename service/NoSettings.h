#pragma once
// The headless program watches only with settings someone made: without a whole ZONBEL.CFG
// (none, one refused or unreadable, an empty or cut-off one, one naming no port) it would dial
// the built-in pager number, which is nobody's. It says so in one line, naming the folder it
// looked in and how to make the settings, and ends with EX_CONFIG.
#include <string>

#include "cli/CommandLine.h"
#include "settings/ConfigPath.h"

namespace zonbel {

constexpr int kNoSettingsExit = 78;  // EX_CONFIG: the service manager does not restart on it

// The line to print when `folder` holds no settings to watch with, for the reason `why`.
std::string NoSettingsLine(const std::string& why, const ExePathParts& folder, ProgramKind program);

}  // namespace zonbel
