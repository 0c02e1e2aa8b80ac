// The settings command: each setting by the rules of its field, a refused value of each kind
// (which leaves the file as it was), the other settings kept as stored, and the lines printed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "cli/SettingsCommand.h"
#include "settings/ConfigFile.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

class SettingsCommand : public ::testing::Test {
 protected:
  std::string fileBytes() const {
    std::ifstream in(ConfigFilePath(folder), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  SettingsCommandResult run(const std::vector<const char*>& words) const {
    return RunSettingsCommand(folder, std::vector<std::string>(words.begin(), words.end()));
  }
  TempDir dir{"zonbel-settings"};
  ExePathParts folder{"", dir.path().string() + "/"};
};

// What a stored file of 12 rings, 555-0100 and reserved bytes becomes, as the six lines.
TEST_F(SettingsCommand, EachSettingByItsFieldsRulesTheOthersAsStored) {
  struct Case {
    std::vector<const char*> set;
    std::vector<std::string> printed;  // rings, minutes, port, number, seconds, message
  } cases[] = {
      {{"rings=3"}, {"3", "5", "2", "555-0100", "15", "999-Time"}},
      {{"RINGS=", "Minutes=0"}, {"0", "0", "2", "555-0100", "15", "999-Time"}},
      {{"port=9"}, {"12", "5", "9", "555-0100", "15", "999-Time"}},
      {{"seconds=5"}, {"12", "5", "2", "555-0100", "5", "999-Time"}},
      {{"seconds=05", "seconds="}, {"12", "5", "2", "555-0100", "0", "999-Time"}},
      {{"number=9,,555 0100 ext=7"}, {"12", "5", "2", "9,,555 0100 ext=7", "15", "999-Time"}},
      {{"number=123456789012345678901234567890123456789012345"},
       {"12", "5", "2", "12345678901234567890123456789012345678901", "15", "999-Time"}},
      {{"message=12345678901234567"}, {"12", "5", "2", "555-0100", "15", "12345678901234"}},
      {{"message=\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
       {"12", "5", "2", "555-0100", "15", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"}},
      {{"message="}, {"12", "5", "2", "555-0100", "15", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set.front());
    SettingsRecord stored = DefaultSettings();
    stored.CfgRings = 12;
    SetText(stored.CfgNumber, "555-0100");
    stored.CfgReserved1[3] = 0x5a;
    SaveConfig(folder, stored);
    SettingsCommandResult result = run(c.set);
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(result.error, "");
    const std::vector<std::string>& names = SettingNames();
    ASSERT_EQ(result.out.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(result.out[i], names[i] + "=" + c.printed[i]);
    SettingsRecord reread = DefaultSettings();
    LoadConfig(folder, reread);
    EXPECT_EQ(reread.CfgReserved1[3], 0x5a);
    EXPECT_EQ(SettingsLines(reread), result.out);
  }
}

TEST_F(SettingsCommand, ARefusedValueNamesTheSettingAndWhyAndChangesNothing) {
  struct Case {
    const char* set;
    std::string error;
  } cases[] = {
      {"rings=12", "rings: '12' is refused: the field has 1 digit place"},
      {"minutes=x", "minutes: 'x' is refused: the field takes digits only"},
      {"seconds=123", "seconds: '123' is refused: the field has 2 digit places"},
      {"seconds=-5", "seconds: '-5' is refused: the field takes digits only"},
      {"port=0", "port: '0' is refused: there is no port 0"},
      {"port=", "port: '' is refused: there is no port 0"},
      {"number=555\xe2\x9c\x93",
       "number: '555\xe2\x9c\x93' is refused: '\xe2\x9c\x93' is not a character of code page 1252"},
      // Given in code page 1252 itself, not in the terminal's UTF-8.
      {"message=caf\xe9", "message: 'caf\\xE9' is refused: byte 4 is no part of UTF-8 text"},
      {"message=a\nb",
       "message: 'a\nb' is refused: a control character cannot be typed into the field"},
      {"colour=red",
       "'colour' is no setting; the settings are rings, minutes, port, number, seconds, message"},
      {"rings", "'rings' has no value: give NAME=VALUE"},
  };
  SaveConfig(folder, DefaultSettings());
  const std::string before = fileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // A good value first: the refusal undoes it too.
    SettingsCommandResult result = run({"rings=4", c.set});
    EXPECT_EQ(result.exitCode, kRefusedSettingExit);
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(fileBytes(), before);
  }
}

TEST_F(SettingsCommand, ShowingWithoutAFileGivesTheBuiltInValuesAndSaysSo) {
  SettingsCommandResult shown = run({});
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, SettingsLines(DefaultSettings()));
  EXPECT_EQ(shown.error, "no " + ConfigFilePath(folder) + " yet: these are the built-in settings");
  EXPECT_FALSE(std::filesystem::exists(ConfigFilePath(folder)));
  // The first --set makes the file and the folder it goes in.
  ExePathParts deeper{"", folder.directory + "etc/zonbel/"};
  SettingsCommandResult made = RunSettingsCommand(deeper, {"number=555-0100"});
  EXPECT_EQ(made.exitCode, 0) << made.error;
  EXPECT_EQ(std::filesystem::file_size(ConfigFilePath(deeper)), kConfigFileSize);
}

// A file the trust rule refuses is read as missing: the values shown are the built-in ones,
// and the line says why, not that the file holds them.
TEST_F(SettingsCommand, ShowingAFileThatIsRefusedGivesTheBuiltInValuesAndSaysWhy) {
  ASSERT_EQ(run({"rings=4"}).exitCode, 0);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  SettingsCommandResult shown = run({});
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_EQ(shown.out, SettingsLines(DefaultSettings()));
  EXPECT_NE(shown.error.find("ZONBEL.CFG refused"), std::string::npos) << shown.error;
  EXPECT_NE(shown.error.find(": these are the built-in settings"), std::string::npos);
}

}  // namespace
}  // namespace zonbel::test
