#include "comm/DevicePath.h"

#include <filesystem>
#include <system_error>

namespace zonbel {

std::string DevicePathFor(int n, const std::string& programDir) {
  std::string name = "COM" + std::to_string(n);
#ifdef _WIN32
  (void)programDir;
  return name;
#else
  std::filesystem::path link = std::filesystem::path(programDir) / name;
  std::error_code error;
  // A link whose target is missing still counts: the user meant that device, and opening it
  // must say it is missing rather than open some other port.
  if (std::filesystem::exists(std::filesystem::symlink_status(link, error))) return link.string();
  return "/dev/ttyS" + std::to_string(n - 1);
#endif
}

std::string ResolvedDevice(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  std::error_code error;
  std::filesystem::path device = std::filesystem::canonical(path, error);
  return error ? path : device.string();
#endif
}

}  // namespace zonbel
