// libFuzzer entry: arbitrary bytes as zonbel.ini, parsed as the program parses what it read.
#include <cstdio>
#include <cstdlib>

#include "fuzz/settings/SettingsTextFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = zonbel::RunProgramIniInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "zonbel.ini fuzz check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
