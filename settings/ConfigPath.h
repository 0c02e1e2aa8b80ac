#pragma once
// Where ZONBEL.CFG lives: beside the program file, whatever the current directory.
#include <string>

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

}  // namespace zonbel
