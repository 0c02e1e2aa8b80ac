#include "notify/SecretEnvironment.h"

#include <cstdlib>
#include <cstring>

namespace zonbel {

std::optional<std::string> TakeSecretFromEnvironment(const char* name) {
  char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::string secret(value);
  // getenv points into the block itself (the initial one that /proc shows, or a copy setenv
  // made): wipe it there before unsetting, which only drops the pointer.
  volatile char* bytes = value;
  for (std::size_t i = 0, n = std::strlen(value); i < n; ++i) bytes[i] = 'x';
  ::unsetenv(name);
  return secret;
}

}  // namespace zonbel
