#include "comm/DevicePath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "comm/FileTrust.h"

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

std::string ComLinkRefusal(int n, const std::string& programDir) {
  std::string path = DevicePathFor(n, programDir);
  if (path == "/dev/ttyS" + std::to_string(n - 1)) return {};  // no COMn: the serial device
  std::string why = WhyDistrusted(path, LinkTarget::Device);
  return why.empty() ? why : "COM" + std::to_string(n) + " refused: " + why;
}

std::string ForeignDeviceRefusal(int n, const std::string& device) {
  struct stat status {};
  if (::stat(device.c_str(), &status) != 0 || !ForeignDevice(status.st_uid, ::geteuid())) return {};
  return "COM" + std::to_string(n) + " not opened: " + device + " is owned by user " +
         std::to_string(status.st_uid) + ", and root does not open another user's terminal";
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
