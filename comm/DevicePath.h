#pragma once
// Which device port number n stands for. On Windows COMn. Elsewhere a file or link named COMn
// in the program's own folder, when there is one (a user points it at /dev/ttyACM0, a test at
// a pseudo-terminal), otherwise /dev/ttyS<n-1>.
#include <string>

namespace zonbel {

std::string DevicePathFor(int n, const std::string& programDir);

// The device a path leads to, every link followed (/dev/ttyACM0 for a COMn link to it), so
// that the device is opened and locked under the name other serial programs use. A path that
// leads nowhere comes back as it is, so that opening it says the port does not exist.
std::string ResolvedDevice(const std::string& path);

}  // namespace zonbel
