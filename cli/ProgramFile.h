#pragma once
// The program's own file, whatever the current directory: the settings folder is looked for
// beside it before the user's.
#include <string>

namespace zonbel {

// The file the kernel started (/proc/self/exe, links resolved); where that cannot be read,
// `argv0` made absolute when it names a path, else `argv0` as it is.
std::string ProgramFilePath(const char* argv0);

}  // namespace zonbel
