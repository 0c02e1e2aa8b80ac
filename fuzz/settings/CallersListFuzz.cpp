// libFuzzer entry: arbitrary bytes as callers.conf, parsed and asked about its own callers.
#include <cstdio>
#include <cstdlib>

#include "fuzz/settings/SettingsTextFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = zonbel::RunCallersListInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "callers.conf fuzz check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
