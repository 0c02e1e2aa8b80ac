#pragma once
// Where ZONBEL.CFG lives: beside the program file, whatever the current directory, unless
// the command line names a folder or the program's own folder may not be written.
#include <functional>
#include <string>
#include <string_view>

namespace zonbel {

// The program's folder as two parts of the program file's full path: the drive ("C:", or
// empty without a drive letter) and the directory, up to and including its last slash or
// backslash ("\TOOLS\PAGING\", "/opt/zonbel/").
struct ExePathParts {
  std::string drive;
  std::string directory;
};

// Splits a program path of either kind (Windows or POSIX) into drive and directory.
ExePathParts SplitExePath(const std::string& exeName);

// Drive, directory, a separator when the directory does not end in one, and "ZONBEL.CFG".
// The separator added is the one the directory already uses ("/" for a POSIX directory).
std::string ConfigFilePath(const ExePathParts& exePath);
// The same for any file of the settings folder.
std::string FileInFolder(const ExePathParts& exePath, std::string_view name);

// What the choice of the settings folder needs to know of the machine; tests pass their own.
struct ConfigFolderProbe {
  std::function<bool(const std::string& file)> fileExists;
  std::function<bool(const std::string& folder)> folderWritable;
  std::function<std::string(const char* name)> environment;  // empty when unset
  std::function<std::string()> homeFolder;                  // the user's home, from the system
};

// The probe on this machine: the file system, the environment, the password database.
ConfigFolderProbe SystemConfigFolderProbe();

// Where ZONBEL.CFG is read and written, in this order:
//   1. `configDir`, when one was given (--config-dir);
//   2. beside the program, when ZONBEL.CFG is there or that folder may be written;
//   3. $XDG_CONFIG_HOME/zonbel/ (an absolute XDG_CONFIG_HOME only), else ~/.config/zonbel/;
//   4. beside the program after all, when there is no home to go to.
// The folder of 1 or 3 need not exist yet: the first save makes it.
ExePathParts ChooseConfigFolder(const std::string& exeName, const std::string& configDir,
                                const ConfigFolderProbe& probe);

// Makes the folder of ZONBEL.CFG, and those above it, where they are missing, each only under
// a folder the trust rule passes (as a save does). Failing is left to the save that follows,
// which then reports the file it could not create.
void MakeConfigFolder(const ExePathParts& folder);

}  // namespace zonbel
