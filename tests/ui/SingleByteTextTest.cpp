// The pager number and the message are single bytes of code page 1252 from the file to the
// field and back, and on to the modem: no stored byte is lost, a character the code page does
// not have cannot be typed, and the record's cuts count characters.
#include <QKeyEvent>
#include <QLineEdit>
#include <fstream>

#include "settings/ConfigCodec.h"
#include "settings/ConfigFile.h"
#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

class SingleByteText : public UiFixture {
 protected:
  void store(const SettingsRecord& record) {
    ConfigBytes bytes = EncodeSettings(record);
    std::ofstream(configFile(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  SettingsRecord saved() {
    SettingsRecord record{};
    LoadConfig(SplitExePath((folder / "zonbel").string()), record);
    return record;
  }
  QLineEdit& number() { return widget<QLineEdit>("Number"); }
  // A key whose text is `typed`, at the end of the field, as a keyboard or an input method
  // delivers it.
  void typeAtEnd(QLineEdit& field, const QString& typed) {
    click(field);
    field.end(false);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(&field, &key);
  }
};

const std::string kStored = "853-1212 \xE9\x80\x81";  // e acute, euro, an undefined byte

TEST_F(SingleByteText, StoredBytesShowAsTheirCharactersAndGoBackUnchanged) {
  SettingsRecord record = DefaultSettings();
  SetText(record.CfgNumber, kStored);
  store(record);
  start();
  EXPECT_EQ(number().displayText(), QString::fromUtf8("853-1212 \u00E9\u20AC\u0081"));
  EXPECT_EQ(form().Number.Text(), kStored);
  typeAtEnd(number(), QStringLiteral("x"));
  EXPECT_EQ(form().Number.Text(), kStored + "x");
  click(widget("BitBtn2"));
  EXPECT_EQ(TextOf(saved().CfgNumber), kStored + "x");
}

TEST_F(SingleByteText, ACharacterOutsideTheCodePageIsRefusedWithABeep) {
  start();
  struct Case {
    QString typed;
    std::string text;
    int beeps;
  } cases[] = {
      {QString(QChar(0x20AC)), "853-1212\x80", 0},   // the euro sign is in it
      {QString(QChar(0x03A9)), "853-1212\x80", 1},   // omega is not
      {QStringLiteral("a\u0100b"), "853-1212\x80", 2},  // nor is any of a paste that holds one
      {QString(QChar(0xFF)), "853-1212\x80\xFF", 2},
  };
  for (const auto& c : cases) {
    typeAtEnd(number(), c.typed);
    EXPECT_EQ(form().Number.Text(), c.text) << c.typed.toStdString();
    EXPECT_EQ(app.beeps, c.beeps) << c.typed.toStdString();
  }
}

TEST_F(SingleByteText, TheRecordKeepsFortyOneCharactersAndTheDialSendsTheBytes) {
  start();
  number().clear();
  typeAtEnd(number(), QString(45, QChar(0xE9)));
  press(Qt::Key_Tab);
  EXPECT_EQ(TextOf(programWide.Settings.CfgNumber), std::string(41, '\xE9'));
  click(widget("BitBtn1"));  // the page goes out at once
  ASSERT_TRUE(waitFor([this] { return wire.sentText().find("ATDT") != std::string::npos; }));
  const std::string sent = wire.sentText();
  EXPECT_EQ(sent.substr(sent.find("ATDT") + 4, 14), std::string(13, '\xE9') + ",");
}

}  // namespace
}  // namespace zonbel::test
