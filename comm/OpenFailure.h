#pragma once
// The port's failure text for a device that would not open.
#include <string>

namespace zonbel {

// `error` is the errno of the failed opening; `deviceAccessible` whether this user may read
// and write the device at all. The system reports a device that the user may not use and one
// that another program holds alike; only the second is "already open", the first keeps the
// system's own text so the user sees what to fix.
std::string OpenFailureText(int error, bool deviceAccessible = true);

}  // namespace zonbel
