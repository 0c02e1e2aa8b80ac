// The zonbel.ini that the service's package installs in /etc/zonbel: read as the program
// reads it (QSettings' ini format, where only ';' starts a comment), it sets nothing, and
// taking the ';' off each commented key turns on exactly the program's keys.
#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

std::string ShippedIni() {
  std::ifstream in(ZONBEL_SHIPPED_INI);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

QStringList KeysOf(const std::string& text) {
  zonbel::test::TempDir dir{"zonbel-shipped-ini"};
  std::string path = (dir.path() / "zonbel.ini").string();
  std::ofstream(path) << text;
  QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
  QStringList keys = ini.allKeys();
  keys.sort();
  return keys;
}

TEST(ShippedIni, SetsNothingAsShipped) {
  std::string text = ShippedIni();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(KeysOf(text), QStringList());
}

TEST(ShippedIni, ShowsEveryKeyCommentedOut) {
  std::string uncommented = std::regex_replace(
      ShippedIni(), std::regex(R"(^;([A-Za-z]+=))", std::regex::multiline), "$1");
  EXPECT_EQ(KeysOf(uncommented), (QStringList{"ModemInit", "Mqtt", "OnEvent", "OnEventTypes"}));
}

}  // namespace
