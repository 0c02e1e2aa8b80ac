// The fuzz target's core on a few fixed inputs, so that every test run drives it.
#include <gtest/gtest.h>

#include "fuzz/comm/ModemFuzzDriver.h"

namespace zonbel {
namespace {

std::string RunInput(const std::string& input) {
  return RunModemFuzzInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(ModemFuzzSmoke, FixedInputsPassEveryCheck) {
  const std::string inputs[] = {
      "",
      "\x01",
      std::string("\x00\x00", 2) + "\r\nOK\r\nRING\r\nRING\r\nRING\r\n",
      "\x03\x05\r\nBUSY\r\n\r\nRING\r\nCONNECT\r\nNO CARRIER\r\n",
      "\x1f\x07" + std::string(5000, 'R') + "ING" + std::string(3000, '\xff'),
      std::string("\x00\x01", 2) + "no dialtoneerrorokvoiceringbusyconnect",
      "\x10\x02" + std::string("\0\r\n\x1b^M~", 7) + "OKRINGOK",
  };
  // Each input in every state the modem layer can start in (the first byte picks it).
  for (const std::string& input : inputs) {
    for (int start = 0; start < kModemFuzzStarts; ++start)
      EXPECT_EQ(RunInput(static_cast<char>(start) + input), "") << start << " " << input.size();
  }
}

}  // namespace
}  // namespace zonbel
