// The caller-ID fuzz target's core on a few fixed inputs, so that every test run drives it.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/calllog/CallerIdLogFuzzDriver.h"

namespace zonbel {
namespace {

TEST(CallerIdLogFuzzSmoke, FixedInputsPassEveryCheck) {
  const std::string inputs[] = {
      "",
      "\x07",
      "\x03\r\nRING\r\n\r\nDATE=1222\r\nTIME=0930\r\nNMBR=2220002222\r\nNAME=Modem B\r\n\r\nRING",
      "\x3f\r\nNMBR = P\r\nNAME = O\r\n",
      std::string("\x00", 1) + "NMBR=" + std::string(300, '9') +
          "\r\nNAME=" + std::string(300, 'N') + "\r\n",
      "\x01NAME=\x1b[2J\xff\xfe caller\r\nNMBR=\t555\x7f"
      "0100\r\nOK\r\n",
      "\x05NMBRNMBR=NAME=\r\r\r\nNMBR=1\nNMBR=2\rNMBR=3\r\n",
  };
  for (const std::string& input : inputs)
    EXPECT_EQ(
        RunCallerIdLogInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), "")
        << input;
}

}  // namespace
}  // namespace zonbel
