// zonbel.ini: what it holds reaches the program, the command line wins, ZONBEL.CFG stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/ConfigPath.h"
#include "settings/ProgramIni.h"
#include "tests/support/TempDir.h"
#include "tests/support/CaseName.h"

namespace zonbel {
namespace {

class ProgramIniTest : public ::testing::Test {
 protected:
  ProgramIniTest() { parts_ = SplitExePath(folder_.string() + "/zonbel"); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test::TempDir tempDir_{"zonbel-ini"};
  std::filesystem::path folder_ = tempDir_.path();
  ExePathParts parts_;
};

TEST_F(ProgramIniTest, LivesBesideTheConfigurationFile) {
  EXPECT_EQ(ProgramIniPath(parts_), (folder_ / "zonbel.ini").string());
}

TEST_F(ProgramIniTest, NoFileGivesNoSettings) {
  ProgramIniSettings ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.modemInit, std::nullopt);
  EXPECT_EQ(ini.onEvent, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "zonbel.ini"));
}

struct IniCase {
  const char* name;
  const char* text;
  std::optional<std::string> modemInit;
  std::optional<std::string> onEvent;
};

std::ostream& operator<<(std::ostream& out, const IniCase& c) { return out << c.name; }

class ProgramIniForms : public ProgramIniTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(ProgramIniForms, AreRead) {
  write("zonbel.ini", GetParam().text);
  ProgramIniSettings ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.modemInit, GetParam().modemInit);
  EXPECT_EQ(ini.onEvent, GetParam().onEvent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramIniForms,
    ::testing::Values(
        IniCase{"Plain", "ModemInit=AT+VCID=1\nOnEvent=/opt/hooks/notify\n", "AT+VCID=1",
                "/opt/hooks/notify"},
        IniCase{"GeneralSection", "[General]\nModemInit=AT+VCID=1\n", "AT+VCID=1", std::nullopt},
        IniCase{"Commas", "ModemInit=AT&F,E0\n", "AT&F,E0", std::nullopt},
        IniCase{"QuotedWithSpaces", "OnEvent=\"/opt/my hooks/notify\"\n", std::nullopt,
                "/opt/my hooks/notify"},
        IniCase{"Empty", "ModemInit=\n", "", std::nullopt},
        IniCase{"OtherSectionsIgnored", "[Other]\nModemInit=ATZ\n", std::nullopt, std::nullopt}),
    test::PrintedName());

TEST_F(ProgramIniTest, TheNotificationKeysAreReadCommasAndAllAndAbsentOnesStayAbsent) {
  write("zonbel.ini", "OnEventTypes=caller,dialed\nMqtt=mqtt://zonbel:pw@broker:1883/house\n");
  ProgramIniSettings ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.onEventTypes, "caller,dialed");
  EXPECT_EQ(ini.mqtt, "mqtt://zonbel:pw@broker:1883/house");
  write("zonbel.ini", "OnEvent=/bin/true\n");
  ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.onEventTypes, std::nullopt);
  EXPECT_EQ(ini.mqtt, std::nullopt);
}

TEST_F(ProgramIniTest, ReadingLeavesBothFilesAsTheyWere) {
  std::string cfg(112, '\x07');
  write("ZONBEL.CFG", cfg);
  write("zonbel.ini", "ModemInit = AT+VCID=1\r\n");
  ReadProgramIni(parts_);
  EXPECT_EQ(read("ZONBEL.CFG"), cfg);
  EXPECT_EQ(read("zonbel.ini"), "ModemInit = AT+VCID=1\r\n");
}

TEST(ChosenSetting, TheCommandLineWinsEvenWhenEmpty) {
  EXPECT_EQ(ChosenSetting("ATX", "ATZ"), "ATX");
  EXPECT_EQ(ChosenSetting("", "ATZ"), "");
  EXPECT_EQ(ChosenSetting(std::nullopt, "ATZ"), "ATZ");
  EXPECT_EQ(ChosenSetting(std::nullopt, std::nullopt), "");
}

}  // namespace
}  // namespace zonbel
