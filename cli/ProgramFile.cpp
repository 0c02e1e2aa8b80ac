/*
 * Finds the path of the running program, trying the kernel's link before argv0.
 */
#include "cli/ProgramFile.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace zonbel {

std::string ProgramFilePath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path silently, so a result that fills the buffer may be incomplete and is
  // not used.
  if (length > 0 && static_cast<std::size_t>(length) < sizeof path)
    return std::string(path, static_cast<std::size_t>(length));
  std::string given = argv0 ? argv0 : "";
  if (given.find('/') == std::string::npos) return given;
  if (char* resolved = ::realpath(given.c_str(), nullptr)) {
    std::string absolute(resolved);
    std::free(resolved);
    return absolute;
  }
  return given;
}

}  // namespace zonbel
