// zonbel.ini: what it holds reaches the program, the command line wins, ZONBEL.CFG stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/ConfigPath.h"
#include "settings/ProgramIni.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

// Writes small zonbel.ini texts into a temporary folder and compares what ReadProgramIni makes of
// them. The fixture derives parts_ from a program path in that folder, so the reader looks where
// write() puts its files. ProgramIniForms runs the same fixture over a table of texts, while
// single tests cover further keys, a FIFO or folder in the file's place, and that reading alters
// nothing. An absent key gives nullopt and a key without a value gives an empty string, a
// difference ChosenSetting depends on when it weighs the command line against the file.
class ProgramIniTest : public ::testing::Test {
 protected:
  // Only the path of the program is needed; no such file is created.
  ProgramIniTest() { parts_ = SplitExePath(folder_.string() + "/zonbel"); }
  // Binary mode keeps CR LF and zero bytes as given. The stream is a temporary, closed at the end
  // of the statement, so the text is in the file before a test reads it.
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
  // Looking for the settings must not create the file.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "zonbel.ini"));
}

struct IniCase {
  const char* name;
  std::string text;
  std::optional<std::string> modemInit;
  std::optional<std::string> onEvent;
};

// Googletest finds this operator when it prints a parameter, so a case appears under its name.
std::ostream& operator<<(std::ostream& out, const IniCase& c) { return out << c.name; }

class ProgramIniForms : public ProgramIniTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(ProgramIniForms, AreRead) {
  write("zonbel.ini", GetParam().text);
  ProgramIniSettings ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.modemInit, GetParam().modemInit);
  EXPECT_EQ(ini.onEvent, GetParam().onEvent);
}

// The long lines mark the limit: "OnEvent=/" is 9 characters, so with 189 more the line has 198
// and is read, while with 190 it has 199 and is dropped. The zero byte case passes its length, 33,
// because a string built from the literal alone would end at the zero; the line holding that byte
// gives no setting, but the next one is still read.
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
        IniCase{"OtherSectionsIgnored", "[Other]\nModemInit=ATZ\n", std::nullopt, std::nullopt},
        IniCase{"BackToGeneral", "[Other]\nModemInit=ATZ\n[General]\nOnEvent=/bin/true\n",
                std::nullopt, "/bin/true"},
        IniCase{"SpacesAndCrLf", "  ModemInit = AT+VCID=1 \r\n", "AT+VCID=1", std::nullopt},
        IniCase{"Comments", "; ModemInit=ATZ\n# OnEvent=/bin/false\nModemInit=ATX ; why\n", "ATX",
                std::nullopt},
        IniCase{"TheLastOfTwoCounts", "ModemInit=ATZ\nModemInit=ATX\n", "ATX", std::nullopt},
        // An indented line is a line of its own, not the continuation of the one before.
        IniCase{"IndentedLine", "ModemInit=ATZ\n  OnEvent=/bin/true\n", "ATZ", "/bin/true"},
        // A line too long to be read whole is ignored whole: no part of it is a line.
        IniCase{"TooLongALine",
                "ModemInit=ATZ\nOnEvent=/" + std::string(190, 'a') + "\nOnEvent=/bin/evil\n", "ATZ",
                "/bin/evil"},
        IniCase{"TheRestOfALongLineIsNoKey",
                "OnEvent=/" + std::string(200, 'a') + "ModemInit=ATH\n", std::nullopt,
                std::nullopt},
        IniCase{"TheLongestWholeLine", "OnEvent=/" + std::string(189, 'a') + "\n", std::nullopt,
                "/" + std::string(189, 'a')},
        IniCase{"AZeroByteEndsNothing", std::string("ModemInit=A\0TZ\nOnEvent=/bin/true\n", 33),
                std::nullopt, "/bin/true"},
        IniCase{"KeysAreCaseSensitive", "modeminit=ATZ\n", std::nullopt, std::nullopt}),
    test::PrintedName());

TEST_F(ProgramIniTest, TheNotificationKeysAreReadCommasAndAllAndAbsentOnesStayAbsent) {
  // The comma list comes back as one string; ReadProgramIni does not split it.
  write("zonbel.ini", "OnEventTypes=caller,dialed\nMqtt=mqtt://zonbel:pw@broker:1883/house\n");
  ProgramIniSettings ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.onEventTypes, "caller,dialed");
  EXPECT_EQ(ini.mqtt, "mqtt://zonbel:pw@broker:1883/house");
  // Opening the file again empties it first, so the two keys of the earlier text are really gone.
  write("zonbel.ini", "OnEvent=/bin/true\n");
  ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.onEventTypes, std::nullopt);
  EXPECT_EQ(ini.mqtt, std::nullopt);
}

TEST_F(ProgramIniTest, TheNotificationsTlsCommandsAndHistoryKeysAreRead) {
  write("zonbel.ini",
        "[General]\nMqttCa=/etc/ssl/ca.pem\nMqttCert=/etc/zonbel/me.pem\n"
        "MqttKey=/etc/zonbel/me.key\nMqttCommands=yes\nHistory=off\n");
  ProgramIniSettings ini = ReadProgramIni(parts_);
  EXPECT_EQ(ini.mqttCa, "/etc/ssl/ca.pem");
  EXPECT_EQ(ini.mqttCert, "/etc/zonbel/me.pem");
  EXPECT_EQ(ini.mqttKey, "/etc/zonbel/me.key");
  // Switches come back as the text in the file, "yes" or "off", not as true or false.
  EXPECT_EQ(ini.mqttCommands, "yes");
  EXPECT_EQ(ini.history, "off");
  // The longer keys that begin with Mqtt must not be taken for Mqtt itself.
  EXPECT_EQ(ini.mqtt, std::nullopt);
}

// Whatever stands at zonbel.ini, start-up goes on: a FIFO is not waited on, a folder not read.
TEST_F(ProgramIniTest, ANonPlainFileGivesNoSettingsWithoutBlocking) {
  // Opening a FIFO for reading normally waits until someone opens it for writing, and here nobody
  // does.
  ASSERT_EQ(::mkfifo((folder_ / "zonbel.ini").c_str(), 0600), 0);
  ::alarm(10);  // a blocking open ends the test rather than hanging it
  EXPECT_EQ(ReadProgramIni(parts_).onEvent, std::nullopt);
  ::alarm(0);
  // The name must be free before a folder can take it.
  std::filesystem::remove(folder_ / "zonbel.ini");
  std::filesystem::create_directory(folder_ / "zonbel.ini");
  EXPECT_EQ(ReadProgramIni(parts_).onEvent, std::nullopt);
}

TEST_F(ProgramIniTest, ReadingLeavesBothFilesAsTheyWere) {
  std::string cfg(112, '\x07');
  write("ZONBEL.CFG", cfg);
  // The spaces and the CR LF would show up as a difference if the file were written back in a
  // tidier form.
  write("zonbel.ini", "ModemInit = AT+VCID=1\r\n");
  ReadProgramIni(parts_);
  EXPECT_EQ(read("ZONBEL.CFG"), cfg);
  EXPECT_EQ(read("zonbel.ini"), "ModemInit = AT+VCID=1\r\n");
}

TEST(ChosenSetting, TheCommandLineWinsEvenWhenEmpty) {
  EXPECT_EQ(ChosenSetting("ATX", "ATZ"), "ATX");
  // An empty string on the command line still counts as given, so it beats "ATZ". Only nullopt
  // lets the file's value through, and with neither the result is empty.
  EXPECT_EQ(ChosenSetting("", "ATZ"), "");
  EXPECT_EQ(ChosenSetting(std::nullopt, "ATZ"), "ATZ");
  EXPECT_EQ(ChosenSetting(std::nullopt, std::nullopt), "");
}

}  // namespace
}  // namespace zonbel
