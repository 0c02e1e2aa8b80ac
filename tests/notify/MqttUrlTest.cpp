// The broker's URL: its parts as RFC 3986 reads them, the defaults of each scheme, the
// password percent-decoded or from the environment, the client id, and errors that never
// show the password.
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
  const char* clientId;
};

std::ostream& operator<<(std::ostream& out, const UrlCase& c) { return out << c.name; }

class MqttUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(MqttUrls, AreReadOrRefusedWithoutShowingThePassword) {
  const UrlCase& c = GetParam();
  MqttUrlParse parsed = ParseMqttUrl(c.text, c.environmentPassword);
  if (!c.shown) {
    EXPECT_FALSE(parsed.url);
    EXPECT_FALSE(parsed.error.empty());
    for (const char* piece : {"secret", "cret", "s@host"})
      EXPECT_EQ(parsed.error.find(piece), std::string::npos) << parsed.error;
    return;
  }
  ASSERT_TRUE(parsed.url) << parsed.error;
  EXPECT_EQ(parsed.url->shown(), c.shown);
  EXPECT_EQ(parsed.url->password, c.password);
  EXPECT_EQ(parsed.url->clientId, c.clientId);
  EXPECT_EQ(parsed.url->shown().find(c.password[0] ? c.password : "\x01"), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Forms, MqttUrls,
    ::testing::Values(
        UrlCase{"HostOnly", "mqtt://broker", nullptr, "mqtt://broker:1883/zonbel", "", "zonbel-zonbel"},
        UrlCase{"Everything", "mqtt://ha:secret@10.0.0.2:1884/house/zonbel", nullptr,
                "mqtt://ha@10.0.0.2:1884/house/zonbel", "secret", "zonbel-house/zonbel"},
        UrlCase{"Tls", "mqtts://ha:secret@broker.example/", nullptr,
                "mqtts://ha@broker.example:8883/zonbel", "secret", "zonbel-zonbel"},
        UrlCase{"SchemeInCapitals", "MQTTS://broker:9000", nullptr, "mqtts://broker:9000/zonbel",
                "", "zonbel-zonbel"},
        UrlCase{"PasswordFromTheEnvironment", "mqtt://ha@broker", "secret",
                "mqtt://ha@broker:1883/zonbel", "secret", "zonbel-zonbel"},
        UrlCase{"TheUrlsPasswordWins", "mqtt://ha:url@broker", "secret",
                "mqtt://ha@broker:1883/zonbel", "url", "zonbel-zonbel"},
        // @ / : in a password, written percent-encoded; what RFC 3986 allows raw stays raw.
        UrlCase{"EncodedAtSlashColon", "mqtt://u:p%40s%2Fs%3Ax@host/zonbel", nullptr,
                "mqtt://u@host:1883/zonbel", "p@s/s:x", "zonbel-zonbel"},
        UrlCase{"RawSubDelimsAndColon", "mqtt://u:a!$&'()*+,;=:b@host", nullptr,
                "mqtt://u@host:1883/zonbel", "a!$&'()*+,;=:b", "zonbel-zonbel"},
        UrlCase{"EncodedUser", "mqtt://z%40home:x@host", nullptr, "mqtt://z@home@host:1883/zonbel",
                "x", "zonbel-zonbel"},
        UrlCase{"Ipv6", "mqtt://[::1]:1884/t", nullptr, "mqtt://[::1]:1884/t", "", "zonbel-t"},
        UrlCase{"Ipv6DefaultPort", "mqtts://[fe80::1]", nullptr, "mqtts://[fe80::1]:8883/zonbel",
                "", "zonbel-zonbel"},
        UrlCase{"ClientId", "mqtt://broker/h?client_id=kitchen%20line", nullptr,
                "mqtt://broker:1883/h", "", "kitchen line"},
        // Refused, and the error holds nothing of the URL.
        UrlCase{"AnAtInThePassword", "mqtt://ha:se@cret@broker/", nullptr, nullptr, "", ""},
        UrlCase{"ASlashInThePassword", "mqtt://u:p@s/s@host/zonbel", nullptr, nullptr, "", ""},
        UrlCase{"OtherScheme", "http://ha:secret@broker", nullptr, nullptr, "", ""},
        UrlCase{"NoHost", "mqtt://ha:secret@:1883", nullptr, nullptr, "", ""},
        UrlCase{"BadPort", "mqtt://ha:secret@broker:99999", nullptr, nullptr, "", ""},
        UrlCase{"WildcardBase", "mqtt://broker/zonbel/#", nullptr, nullptr, "", ""},
        UrlCase{"EncodedWildcard", "mqtt://broker/zonbel/%2B", nullptr, nullptr, "", ""},
        UrlCase{"UnknownQuery", "mqtt://ha:secret@broker/?secret=1", nullptr, nullptr, "", ""},
        UrlCase{"Ipv6Unclosed", "mqtt://ha:secret@[::1/zonbel", nullptr, nullptr, "", ""}),
    PrintedName());
// clang-format on

}  // namespace
}  // namespace zonbel::test
