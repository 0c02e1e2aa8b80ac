#include "cli/HistoryPath.h"

#include "components/TextHelpers.h"

namespace zonbel {

namespace {

// The first folder of the list (several StateDirectory= give several, split by colons),
// without a trailing slash; empty when there is none.
std::string StateFolder(const char* stateDirectory) {
  if (!stateDirectory) return {};
  std::string folder(stateDirectory);
  folder = folder.substr(0, folder.find(':'));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string HistoryPath(const OptInSettings& optIns, ProgramKind kind, const char* stateDirectory) {
  if (optIns.history) return AsciiLower(*optIns.history) == "off" ? std::string() : *optIns.history;
  if (kind != ProgramKind::Daemon) return {};
  const std::string folder = StateFolder(stateDirectory);
  if (folder.empty()) return {};
  return (folder == "/" ? folder : folder + "/") + kHistoryFileName;
}

}  // namespace zonbel
