#pragma once
// Making and reading ZONBEL.CFG without a window: `--set NAME=VALUE ...` and
// `--show-settings`. Each value goes through the rules of its field (the digits and places of
// the mask fields, code page 1252 and the record's cut at 41 or 14 characters for the two
// texts) and the rule of the OK command (a port field of 0 or no digit is refused); the other
// settings keep what the file holds, or the built-in values without a file.
#include <optional>
#include <string>
#include <vector>

#include "settings/ConfigPath.h"
#include "settings/SettingsRecord.h"

namespace zonbel {

// The names, in the order they are printed: rings, minutes, port, number, seconds, message.
const std::vector<std::string>& SettingNames();

// Sets one setting from `assignment` ("NAME=VALUE", the name in any case, the value in UTF-8).
// Returns why it is refused, naming the setting, or nothing when it was taken; `record` changes
// only then.
std::optional<std::string> ApplySetting(const std::string& assignment, SettingsRecord& record);

// The six settings, one "name=value" line each, the texts in UTF-8.
std::vector<std::string> SettingsLines(const SettingsRecord& record);

struct SettingsCommandResult {
  int exitCode = 0;              // 0 done, 1 the file could not be written, 2 a value refused
  std::vector<std::string> out;  // the six settings, when done
  std::string error;             // one line, otherwise (and a note for a missing file)
};

// Reads the folder's ZONBEL.CFG, sets every assignment in order and saves (with none,
// shows what is stored). A refused value leaves the file as it was.
SettingsCommandResult RunSettingsCommand(const ExePathParts& folder,
                                         const std::vector<std::string>& assignments);

constexpr int kRefusedSettingExit = 2;

}  // namespace zonbel
