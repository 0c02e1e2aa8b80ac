#pragma once
// A secret handed over in the environment (ZONBEL_MQTT_PASSWORD) is taken out of it once read:
// its bytes in the process's environment block are overwritten and the variable is unset, so
// that /proc/<pid>/environ, which shows the block as the program started with it, no longer
// holds it, and nothing the program starts inherits it.
#include <optional>
#include <string>

namespace zonbel {

// The value of `name`, or none when it is not set; afterwards it is gone from the environment.
// Read it once, at start, and keep it: a second call finds nothing.
std::optional<std::string> TakeSecretFromEnvironment(const char* name);

}  // namespace zonbel
