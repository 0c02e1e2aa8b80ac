#pragma once
// The headless program watches only with settings someone made: without a readable
// ZONBEL.CFG it would dial the built-in pager number, which is nobody's. It says so in one
// line, naming the folder it looked in and how to make the settings, and ends with EX_CONFIG.
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "settings/ConfigPath.h"

namespace zonbel {

constexpr int kNoSettingsExit = 78;  // EX_CONFIG: the service manager does not restart on it

// Why `folder` gives no settings to watch with (no ZONBEL.CFG, one the trust rule refuses,
// none that can be read).
std::optional<std::string> SettingsFileProblem(const ExePathParts& folder);

// The line to print when `folder` holds no ZONBEL.CFG to read; nothing when it does.
std::optional<std::string> NoSettingsLine(const ExePathParts& folder, ProgramKind program);

}  // namespace zonbel
