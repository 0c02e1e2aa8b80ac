// A settings folder that others may write, at start-up and at the save: the refusal is told
// once on standard error (the whole line) and in the log (its short form), the built-in
// settings show, and nothing is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "settings/ConfigCodec.h"
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

class SettingsRefusal : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    SettingsRecord theirs = DefaultSettings();
    SetText(theirs.CfgNumber, "555-0199");
    const ConfigBytes bytes = EncodeSettings(theirs);
    std::ofstream(configFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ::chmod(folder.c_str(), 0777);
  }
  std::string fileNow() const {
    std::ifstream in(configFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string refusal =
      "ZONBEL.CFG refused (read as missing, never written): " + folder.string() +
      " may be written by others";
};

TEST_F(SettingsRefusal, IsToldOnceAtStartUpAndTheBuiltInSettingsShow) {
  ::testing::internal::CaptureStderr();
  start();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), refusal + "\n");
  EXPECT_EQ(program->Refusals, std::vector<std::string>{refusal});
  EXPECT_EQ(logMessages(), (std::vector<std::string>{
                               "Zonbel Initiated", "ZONBEL.CFG Refused, Others Could Change It"}));
  EXPECT_EQ(form().Number.Text(), "853-1212");
}

TEST_F(SettingsRefusal, ASaveIsRefusedInABoxAndTheFileStaysAsItWas) {
  const std::string before = fileNow();
  start();
  type(form().Number, "555-0100");
  click(okButton());
  EXPECT_EQ(app->boxTexts(), std::vector<std::string>{refusal + "."});
  EXPECT_EQ(fileNow(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

}  // namespace
}  // namespace zonbel::test
