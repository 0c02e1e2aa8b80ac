#pragma once
// Which device port number n stands for. On Windows COMn. Elsewhere a file or link named COMn
// in the program's own folder, when there is one (a user points it at /dev/ttyACM0, a test at
// a pseudo-terminal), otherwise /dev/ttyS<n-1>.
#include <string>

namespace zonbel {

std::string DevicePathFor(int n, const std::string& programDir);

// Why the COMn file or link in the program's folder may not be used (comm/FileTrust.h): "COMn
// refused: <path> <reason>"; empty when there is none or it may be used. The device it leads
// to is judged apart (ForeignDeviceRefusal).
std::string ComLinkRefusal(int n, const std::string& programDir);

// Why the running user must not open `device`, a device of another user while running as
// root: "COMn not opened: <device> <reason>"; empty when it may be opened or is not there.
std::string ForeignDeviceRefusal(int n, const std::string& device);

// The device a path leads to, every link followed (/dev/ttyACM0 for a COMn link to it), so
// that the device is opened and locked under the name other serial programs use. A path that
// leads nowhere comes back as it is, so that opening it says the port does not exist.
std::string ResolvedDevice(const std::string& path);

}  // namespace zonbel
