// libFuzzer entry: arbitrary bytes from the modem in every state of the modem layer.
#include <cstdio>
#include <cstdlib>

#include "fuzz/comm/ModemFuzzDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = zonbel::RunModemFuzzInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "modem fuzz check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
