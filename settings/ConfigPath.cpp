/*
 * Chooses the folder that holds the settings and builds the names of files in it. Paths are split
 * as text, with either kind of slash, so Windows and POSIX paths go through the same code. The
 * choice asks about files, rights and the environment through the probe's functions, which lets it
 * run on made-up answers; folderParts alone looks up the current directory itself. Choosing
 * creates nothing: that is left to MakeConfigFolder or a save.
 */
#include "ConfigPath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "comm/FileTrust.h"

namespace zonbel {

namespace {
constexpr const char* kConfigFileName = "ZONBEL.CFG";

bool hasDriveLetter(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
}  // namespace

ExePathParts SplitExePath(const std::string& exeName) {
  ExePathParts parts;
  std::string rest = exeName;
  if (hasDriveLetter(rest)) {
    parts.drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  // "C:\TOOLS\ZONBEL.EXE" gives "C:" and "\TOOLS\"; a bare file name leaves both parts empty.
  auto lastSlash = rest.find_last_of("\\/");
  if (lastSlash != std::string::npos) parts.directory = rest.substr(0, lastSlash + 1);
  return parts;
}

std::string ConfigFilePath(const ExePathParts& exePath) {
  return FileInFolder(exePath, kConfigFileName);
}

std::string FileInFolder(const ExePathParts& exePath, std::string_view name) {
  std::string path = exePath.drive + exePath.directory;
  const std::string& dir = exePath.directory;
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) {
    // "/opt/zonbel" has forward slashes only and gets "/"; a directory that also holds a backslash
    // gets "\".
    bool posix = dir.find('/') != std::string::npos && dir.find('\\') == std::string::npos;
    path += posix ? '/' : '\\';
  }
  return path.append(name);
}

namespace {

// A folder named relative to the current one is taken as it stands at start-up.
ExePathParts folderParts(const std::string& named) {
  std::error_code error;
  std::string folder = std::filesystem::absolute(named.empty() ? "." : named, error).string();
  // absolute() gives an empty path on failure; the name is then used as it was given.
  if (folder.empty()) folder = named;
  // Without the last slash SplitExePath would take the folder's own name for a file: "/home/cfg"
  // would become "/home/".
  if (folder.back() != '/') folder += '/';
  return SplitExePath(folder);
}

std::string userConfigHome(const ConfigFolderProbe& probe) {
  std::string xdg = probe.environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and to be ignored.
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  std::string home = probe.environment("HOME");
  // The password database is asked only when HOME is unset or empty.
  if (home.empty()) home = probe.homeFolder();
  if (home.empty()) return {};
  return home + "/.config";
}

}  // namespace

ConfigFolderProbe SystemConfigFolderProbe() {
  ConfigFolderProbe probe;
  probe.fileExists = [](const std::string& file) {
    std::error_code error;
    // symlink_status does not follow a link, so a ZONBEL.CFG that is a dangling symlink still
    // counts as there.
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
  };
  probe.folderWritable = [](const std::string& folder) {
    // Making a file in a folder takes the right to search it as well as to write it.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
  };
  probe.environment = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  probe.homeFolder = [] {
    const passwd* entry = ::getpwuid(::getuid());
    return std::string(entry && entry->pw_dir ? entry->pw_dir : "");
  };
  return probe;
}

ExePathParts ChooseConfigFolder(const std::string& exeName, const std::string& configDir,
                                const ConfigFolderProbe& probe) {
  if (!configDir.empty()) return folderParts(configDir);
  ExePathParts beside = SplitExePath(exeName);
  std::string besideFolder = beside.drive + beside.directory;
  // Comes before the test for writing: a ZONBEL.CFG already beside the program is used even when
  // its folder is read-only.
  if (probe.fileExists(ConfigFilePath(beside))) return beside;
  // A program started by its bare name has no folder part, so the current directory is tested
  // instead.
  if (probe.folderWritable(besideFolder.empty() ? "." : besideFolder)) return beside;
  std::string home = userConfigHome(probe);
  if (home.empty()) return beside;
  return folderParts(home + "/zonbel");
}

void MakeConfigFolder(const ExePathParts& folder) {
  std::string path = folder.drive + folder.directory;
  if (path.empty()) return;
  // Each missing folder on the way is made under one the trust rule passed, writable by its
  // owner alone (less the umask), so that the rule accepts it at the next start whatever the
  // umask lets the group do.
  JudgedPath::Walk(path, JudgedPath::Ends::InFolder, true);
}

}  // namespace zonbel
