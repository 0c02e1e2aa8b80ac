// Start-up: the windows, the fields from the stored settings, the first log line, setup mode.
#include <gtest/gtest.h>

#include <fstream>

#include "settings/ConfigCodec.h"
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

class Startup : public ProgramFixture {
 protected:
  void store(const SettingsRecord& record) {
    ConfigBytes bytes = EncodeSettings(record);
    std::ofstream(configFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

TEST_F(Startup, WithoutAFileTheFieldsShowTheBuiltInSettings) {
  start();
  TForm1& f = form();
  EXPECT_EQ(f.RingsToTrigger.Text(), "2");
  EXPECT_EQ(f.Minutes.Text(), "5");
  EXPECT_EQ(f.Number.Text(), "853-1212");
  EXPECT_EQ(f.Seconds.Text(), "15");
  EXPECT_EQ(f.Send.Text(), "999-Time");
  EXPECT_EQ(f.WhichCom.Text(), "2");
  EXPECT_EQ(status(), " Waiting For Set-Up");
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"Zonbel Initiated"}));
  EXPECT_EQ(f.CallLog->Lines()[0], " Tue Jun 03 14:05:09 1997  Zonbel Initiated");
}

TEST_F(Startup, LeavesSetupModeWithOnlyTheAutoConfirmRunning) {
  start();
  TForm1& f = form();
  EXPECT_TRUE(settingsControlsVisible());
  EXPECT_FALSE(f.BitBtn3.Visible());
  EXPECT_FALSE(f.Memo1.Visible());
  EXPECT_EQ(f.Memo1.Height(), 279);  // the client area's
  EXPECT_EQ(f.Memo1.Width(), 431);
  EXPECT_TRUE(f.AutoOK.Running());
  EXPECT_FALSE(f.MinuteTimer.Running() || f.ResetRinger.Running() || f.ResetToAnswer.Running());
  EXPECT_FALSE(f.Watching || f.BusyRetry || f.CountdownShown);
  EXPECT_FALSE(f.ApdComPort1.Open());
  EXPECT_FALSE(programWide.SettingsChanged);
  EXPECT_EQ(program->Form2.ListBox1.Items().Count(), 0u);
}

TEST_F(Startup, StoredValuesAreCutToTheirFieldsAndNegativeOnesShownBlank) {
  SettingsRecord record = DefaultSettings();
  record.CfgRings = 10;  // more digits than the field has places
  record.CfgSeconds = 7;
  record.CfgMinutes = -1;
  record.CfgComPort = -1;  // must not become COM1
  SetText(record.CfgNumber, "555 0100 pager");
  store(record);
  start();
  EXPECT_EQ(form().RingsToTrigger.Text(), "1");
  EXPECT_EQ(form().Seconds.Text(), "7_");
  EXPECT_EQ(form().Minutes.Text(), "_");
  EXPECT_EQ(form().WhichCom.Text(), "_");
  EXPECT_EQ(form().Number.Text(), "555 0100 pager");
  EXPECT_EQ(programWide.Settings.CfgRings, 10);  // the record keeps what the file said
  EXPECT_FALSE(programWide.SettingsChanged);
  click(okButton());  // refused as an empty port field is
  EXPECT_FALSE(form().Watching);
  EXPECT_EQ(line.openings(), 0);
  ASSERT_EQ(app->boxTexts().size(), 2u);
  EXPECT_EQ(app->boxTexts()[1], "The ComNumber property of the TApdComPort has not been set.");
}

TEST_F(Startup, ConfirmingAtOnceWritesNoFile) {
  start();
  click(okButton());
  loop.runFor(11s);
  EXPECT_TRUE(form().Watching);
  EXPECT_FALSE(std::filesystem::exists(configFile()));
}

TEST_F(Startup, ExitEndsTheProgramAndReleasesThePort) {
  start();
  click(okButton());
  loop.runFor(1s);
  ASSERT_TRUE(form().ApdComPort1.Open());
  choose(form().Exit1);
  EXPECT_TRUE(app->terminated);
  program.reset();
  EXPECT_FALSE(line.isOpen());
  EXPECT_FALSE(std::filesystem::exists(configFile()));
}

TEST_F(Startup, ExitDuringACountdownDialsNothingAndReleasesThePort) {
  start();
  form().RingsToTrigger.setText("1");
  form().Minutes.setText("0");
  click(okButton());
  line.deliver("\r\nRING\r\n");
  loop.runFor(Millis(1500));  // the countdown shows 00:00; the dial would come at 2 s
  ASSERT_EQ(statusLine().Caption(), " Dialout To Pager In 00:00");
  choose(form().Exit1);
  loop.runFor(10s);
  program.reset();
  EXPECT_EQ(line.sentText().find("ATDT"), std::string::npos);
  EXPECT_FALSE(line.isOpen());
}

}  // namespace
}  // namespace zonbel::test
