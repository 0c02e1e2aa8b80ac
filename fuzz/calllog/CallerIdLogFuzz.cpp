// libFuzzer entry: arbitrary bytes from the modem through caller ID into the call log.
#include <cstdio>
#include <cstdlib>

#include "fuzz/calllog/CallerIdLogFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = zonbel::RunCallerIdLogInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "caller ID fuzz check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
