// The broker's URL: its parts, the defaults, the password from the environment, and errors
// that never show the password.
#include <gtest/gtest.h>

#include "notify/MqttUrl.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

struct UrlCase {
  const char* name;
  const char* text;
  const char* environmentPassword;
  const char* shown;  // nullptr: refused
  const char* password;
};

std::ostream& operator<<(std::ostream& out, const UrlCase& c) { return out << c.name; }

class MqttUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MqttUrls, AreReadOrRefusedWithoutShowingThePassword) {
  const UrlCase& c = GetParam();
  MqttUrlParse parsed = ParseMqttUrl(c.text, c.environmentPassword);
  if (!c.shown) {
    EXPECT_FALSE(parsed.url);
    EXPECT_FALSE(parsed.error.empty());
    EXPECT_EQ(parsed.error.find("secret"), std::string::npos) << parsed.error;
    return;
  }
  ASSERT_TRUE(parsed.url) << parsed.error;
  EXPECT_EQ(parsed.url->shown(), c.shown);
  EXPECT_EQ(parsed.url->password, c.password);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MqttUrls,
    ::testing::Values(UrlCase{"HostOnly", "mqtt://broker", nullptr, "mqtt://broker:1883/zonbel",
                              ""},
                      UrlCase{"Everything", "mqtt://ha:secret@10.0.0.2:1884/house/zonbel", nullptr,
                              "mqtt://ha@10.0.0.2:1884/house/zonbel", "secret"},
                      UrlCase{"PasswordFromTheEnvironment", "mqtt://ha@broker", "secret",
                              "mqtt://ha@broker:1883/zonbel", "secret"},
                      UrlCase{"TheUrlsPasswordWins", "mqtt://ha:url@broker", "secret",
                              "mqtt://ha@broker:1883/zonbel", "url"},
                      UrlCase{"AnAtInThePassword", "mqtt://ha:se@cret@broker/", nullptr,
                              "mqtt://ha@broker:1883/zonbel", "se@cret"},
                      UrlCase{"OtherScheme", "http://ha:secret@broker", nullptr, nullptr, ""},
                      UrlCase{"NoHost", "mqtt://ha:secret@:1883", nullptr, nullptr, ""},
                      UrlCase{"BadPort", "mqtt://ha:secret@broker:99999", nullptr, nullptr, ""},
                      UrlCase{"WildcardBase", "mqtt://broker/zonbel/#", nullptr, nullptr, ""}),
    PrintedName());

}  // namespace
}  // namespace zonbel::test
