#pragma once
// Which device port number n stands for. On Windows COMn. Elsewhere a file or link named COMn
// in the program's own folder, when there is one (a user points it at /dev/ttyACM0, a test at
// a pseudo-terminal), otherwise /dev/ttyS<n-1>.
#include <string>

namespace zonbel {

std::string DevicePathFor(int n, const std::string& programDir);

}  // namespace zonbel
