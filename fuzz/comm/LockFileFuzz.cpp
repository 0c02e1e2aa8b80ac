// Arbitrary bytes as the text of a lock file (LCK..ttyACM0) that another program wrote: the
// owner read from it must never crash the reader, and a number it finds must be a process id
// that the kernel can give out. Whatever names an owner keeps naming the same one when it is
// rewritten as the ten-column text other serial programs use.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "comm/DeviceLock.h"

namespace {

constexpr long kLargestPid = 4194304;  // Linux's PID_MAX_LIMIT

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "lock file fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > zonbel::kLongestLock) size = zonbel::kLongestLock;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<long> owner = zonbel::LockOwner(text);
  if (!owner) return 0;
  if (*owner <= 0 || *owner > kLargestPid) Fail("an owner no process can have");
  char columns[16];
  int length = std::snprintf(columns, sizeof columns, "%10ld\n", *owner);
  if (zonbel::LockOwner(std::string_view(columns, static_cast<std::size_t>(length))) != owner)
    Fail("the ten-column text of the owner names another");
  return 0;
}
