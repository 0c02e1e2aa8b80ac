#pragma once
// Which file keeps the call history. Asked for, it is the one given (--history on the command
// line first, then History in zonbel.ini), and "off" or an empty value keeps none. Asked for
// nowhere, the windowless program keeps it in the folder the service manager gives it for its
// state (StateDirectory=, told in $STATE_DIRECTORY); the desktop program, with or without
// --headless, keeps none.
#include <string>

#include "app/OptInSettings.h"
#include "cli/CommandLine.h"

namespace zonbel {

// The file; empty for none. `stateDirectory`: $STATE_DIRECTORY, or null when it is not set.
std::string HistoryPath(const OptInSettings& optIns, ProgramKind kind, const char* stateDirectory);

// The file in the state folder: "calls.db".
constexpr const char* kHistoryFileName = "calls.db";

}  // namespace zonbel
