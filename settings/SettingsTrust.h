#pragma once
// The settings folder's files under the trust rule (comm/FileTrust.h): the line that refuses
// one, for standard error and the desktop's box, and its short form for the call log.
#include <string>
#include <vector>

#include "settings/ConfigPath.h"

namespace zonbel {

class SettingsFolder;

// ZONBEL.CFG, judged with its folder even while it is missing, since a save would make it
// there: "ZONBEL.CFG refused (read as missing, never written): <path> <reason>"; empty when
// it may be used.
std::string ConfigFileRefusal(const ExePathParts& folder);
std::string ConfigRefusalIn(const SettingsFolder& folder);

// zonbel.ini, when there is one: "zonbel.ini refused (ignored): <path> <reason>"; empty when
// it may be used or is not there.
std::string ProgramIniRefusal(const ExePathParts& folder);

// The same line for any file of the folder that is read only: "<name> refused (ignored):
// <path> <reason>" when something stands at `name` and it or the folder is refused.
std::string ReadOnlyFileRefusal(const SettingsFolder& folder, const std::string& name);

// A refusal as the user is told it: the whole line (standard error, the desktop's box) and the
// call log's message, which a log line's 52 characters hold ("ZONBEL.CFG Refused, Others
// Could Change It").
struct SettingsRefusal {
  std::string line;
  std::string logMessage;
  bool operator==(const SettingsRefusal&) const = default;
};

// Both, in that order, for telling the user once at start-up.
std::vector<SettingsRefusal> SettingsRefusals(const ExePathParts& folder);

}  // namespace zonbel
