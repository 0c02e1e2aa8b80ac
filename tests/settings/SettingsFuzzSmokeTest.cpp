// The fuzz targets' cores for zonbel.ini and callers.conf on fixed inputs, in every build.
#include <gtest/gtest.h>

#include <string>

#include "fuzz/settings/SettingsTextFuzzDriver.h"

namespace zonbel {
namespace {

// Runs the same texts through both fuzz drivers and expects an empty string from each; anything
// else is reported along with the input. Sharing the list means that each driver also meets lines
// written in the other's format.
const std::string kInputs[] = {
    "",
    "ModemInit=AT+VCID=1\nOnEvent=\"/opt/my hooks/notify\"\n",
    "[General]\nMqtt=mqtt://broker/zonbel ; comment\n[Other]\nHistory=off\n",
    std::string("OnEvent=/") + std::string(300, 'a') + "ModemInit=ATH\n",
    std::string("ModemInit=A\0TZ\n  OnEvent=x\n\xef\xbb\xbf=\n", 26),
    "5551230000 ignore Sales Robot\n555999* now Mum\nprivate ignore\nunknown\n* page\n",
    "out-of-area now # far\n- - -\n\r\n1 page x\n1* ignore\n",
};

TEST(SettingsFuzzSmoke, ZonbelIniChecksHold) {
  // Data and size are passed separately, so the zero byte in one of the inputs does not end it
  // early.
  for (const std::string& input : kInputs)
    EXPECT_EQ(RunProgramIniInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
              "")
        << input;
}

TEST(SettingsFuzzSmoke, CallersConfChecksHold) {
  for (const std::string& input : kInputs)
    EXPECT_EQ(
        RunCallersListInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), "")
        << input;
}

}  // namespace
}  // namespace zonbel
