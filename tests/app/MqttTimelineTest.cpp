// The whole program with --mqtt against a real broker (mosquitto on a free port; skipped
// where it cannot start): one call's ring, caller, countdown and page as JSON events, the
// retained availability, status and Home Assistant discovery, and a broker absent at start
// that holds up nothing. The watch runs in virtual time, the socket through Qt's loop.
#include <gtest/gtest.h>

#include <regex>

#include "components/QtEventLoop.h"
#include "tests/support/MqttBroker.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/QtWait.h"

namespace zonbel::test {
namespace {

using Lines = std::vector<std::string>;

const std::string kCallerId =
    "\r\nDATE=1222\r\n\r\nTIME=0003\r\n\r\nNAME=Modem B\r\n\r\nNMBR=2220002222\r\n";

class MqttTimeline : public ProgramFixture {
 protected:
  void startWith(const std::string& url) {
    start({"", "", "", url});
    form().RingsToTrigger.setText("2");
    form().Minutes.setText("0");
    click(okButton());
    ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
  }
  // The link's socket is watched by the program's loop, which polls it here in real time.
  bool waitFor(const std::function<bool()>& done) {
    return loop.waitForDescriptors(done, kDeadline);
  }
  void deliver(const std::string& text) {
    line.deliver(text);
    loop.runPending();
  }
  // The event ids in the JSON objects received.
  static Lines Ids(const Lines& events) {
    Lines ids;
    for (const std::string& json : events) {
      std::size_t at = json.find("\"event\":\"") + 9;
      ids.push_back(json.substr(at, json.find('"', at) - at));
    }
    return ids;
  }

  QtEventLoop qtLoop;
};

class MqttWithBroker : public MqttTimeline {
 protected:
  void SetUp() override {
    MqttTimeline::SetUp();
    if (!broker.start()) GTEST_SKIP() << "no MQTT broker for this test: " << broker.why();
  }
  TempDir brokerDir;
  MqttBroker broker{qtLoop, brokerDir.path()};
};

// File, Setup changes the status line as any other change does, and the broker is told.
TEST_F(MqttWithBroker, SetupIsPublishedAsTheStatus) {
  startWith(broker.url("h"));
  ASSERT_TRUE(waitFor([&] { return form().Events().mqtt()->connected(); }));
  loop.dispatch([&] { form().Setup1Click(); });
  ASSERT_TRUE(waitFor([&] { return form().Events().mqtt()->kept() == 0; }));
  MqttSubscriber late(qtLoop, broker.port(), "h/status");
  ASSERT_TRUE(waitFor([&] { return late.payloads("h/status").size() == 1; }));
  EXPECT_EQ(late.payloads("h/status"), Lines{"Waiting For Set-Up"});
}

TEST_F(MqttWithBroker, AWholeCallIsPublishedAsJsonEventsWithTheStatusAndDiscoveryRetained) {
  MqttSubscriber subscriber(qtLoop, broker.port(), "h/event");
  ASSERT_TRUE(waitFor([&] { return subscriber.subscriptions() == 1; }));
  startWith(broker.url("h"));
  ASSERT_TRUE(waitFor([&] { return form().Events().mqtt()->connected(); }));
  deliver("\r\nRING\r\n");
  deliver(kCallerId);
  loop.runFor(Millis(5000));
  deliver("\r\nRING\r\n");
  loop.runFor(Millis(2000));
  ASSERT_TRUE(waitFor([&] { return subscriber.payloads("h/event").size() == 6; }));
  Lines events = subscriber.payloads("h/event");
  EXPECT_EQ(Ids(events), (Lines{"started", "ring", "caller", "ring", "countdown", "dialed"}));
  const std::regex time("\"time\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\"");
  for (const std::string& json : events) EXPECT_TRUE(std::regex_search(json, time)) << json;
  EXPECT_EQ(std::regex_replace(events[1], time, "T"),
            "{\"event\":\"ring\",\"text\":\"1 Ring(s) Detected\",T,\"port\":2,\"rings\":1,"
            "\"caller\":null}");
  EXPECT_EQ(std::regex_replace(events[5], time, "T"),
            "{\"event\":\"dialed\",\"text\":\"Dialed Pager\",T,\"port\":2,\"rings\":2,"
            "\"caller\":{\"number\":\"2220002222\",\"name\":\"Modem B\",\"withheld\":null}}");

  // Someone subscribing now gets what is retained: online, the status line, the discovery.
  ASSERT_TRUE(waitFor([&] { return form().Events().mqtt()->kept() == 0; }));
  MqttSubscriber late(qtLoop, broker.port(), "#");
  ASSERT_TRUE(waitFor([&] { return late.messages().size() >= 4; }));
  std::string shown = status().substr(status().find_first_not_of(' '));
  EXPECT_EQ(late.payloads("h/availability"), Lines{"online"});
  EXPECT_EQ(late.payloads("h/status"), Lines{shown});
  Lines sensor = late.payloads("homeassistant/sensor/zonbel_h/status/config");
  Lines event = late.payloads("homeassistant/event/zonbel_h/event/config");
  ASSERT_EQ(sensor.size(), 1u);
  ASSERT_EQ(event.size(), 1u);
  EXPECT_NE(sensor[0].find("\"state_topic\":\"h/status\""), std::string::npos) << sensor[0];
  EXPECT_NE(event[0].find("\"event_types\":[\"started\",\"ring\",\"caller\""), std::string::npos)
      << event[0];
  for (const std::string& config : {sensor[0], event[0]}) {
    EXPECT_NE(config.find("\"availability_topic\":\"h/availability\""), std::string::npos);
    EXPECT_NE(config.find("\"identifiers\":[\"zonbel_h\"]"), std::string::npos);
  }
  for (const ReceivedMessage& m : late.messages()) EXPECT_TRUE(m.retained) << m.topic;
}

// The home's entities follow the call through the feed: ringing on at the first ring and off
// when the burst ends, the last caller at its report, the page's time while the countdown
// runs and None once it has been dialled.
TEST_F(MqttWithBroker, TheHomeEntitiesFollowACall) {
  MqttSubscriber subscriber(qtLoop, broker.port(), "h/#");
  ASSERT_TRUE(waitFor([&] { return subscriber.subscriptions() == 1; }));
  startWith(broker.url("h"));
  loop.dispatch([&] { form().Minutes.setText("1"); });
  ASSERT_TRUE(waitFor([&] { return form().Events().mqtt()->connected(); }));
  deliver("\r\nRING\r\n");
  deliver(kCallerId);
  loop.runFor(Millis(5000));
  deliver("\r\nRING\r\n");
  loop.runFor(Millis(12000));  // the burst has ended; the countdown runs
  ASSERT_TRUE(waitFor([&] { return subscriber.payloads("h/ringing").size() >= 2; }));
  EXPECT_EQ(subscriber.payloads("h/ringing"), (Lines{"ON", "OFF"}));
  const Lines callers = subscriber.payloads("h/caller");
  ASSERT_EQ(callers.size(), 1u);
  EXPECT_NE(callers[0].find("\"number\":\"2220002222\""), std::string::npos) << callers[0];
  EXPECT_NE(callers[0].find("\"name\":\"Modem B\""), std::string::npos) << callers[0];
  EXPECT_NE(callers[0].find("\"withheld\":null"), std::string::npos) << callers[0];
  ASSERT_TRUE(waitFor([&] { return !subscriber.payloads("h/page_due").empty(); }));
  const std::regex isoTime("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d");
  EXPECT_TRUE(std::regex_match(subscriber.payloads("h/page_due").front(), isoTime))
      << subscriber.payloads("h/page_due").front();
  loop.runFor(Millis(60000));  // the page goes out
  ASSERT_TRUE(waitFor([&] { return subscriber.payloads("h/page_due").back() == "None"; }));
}

TEST_F(MqttTimeline, ABrokerAbsentAtStartHoldsUpNothingAndIsToldOnce) {
  testing::internal::CaptureStderr();
  startWith("mqtt://zonbel:not-to-be-seen@127.0.0.1:" + std::to_string(FreePort()) + "/h");
  deliver("\r\nRING\r\n");
  loop.runFor(Millis(4000));
  Millis secondRing = loop.now();
  deliver("\r\nRING\r\n");
  loop.runFor(Millis(1000));
  ASSERT_TRUE(loop.runUntil([&] { return countLogged("Dialed Pager") == 1; }, 10s));
  // The page leaves when it would without MQTT: 0 minutes, the countdown's two ticks.
  EXPECT_LE(loop.now() - secondRing, Millis(2100));
  // The refusal comes through the connect's thread and the socket, in real time,
  waitFor([&] { return countLogged("MQTT Broker Unreachable") == 1; });
  loop.runFor(Millis(10000));  // and the retries go on
  std::string standardError = testing::internal::GetCapturedStderr();
  EXPECT_EQ(countLogged("MQTT Broker Unreachable"), 1) << ::testing::PrintToString(logMessages());
  EXPECT_NE(standardError.find("zonbel: MQTT broker mqtt://zonbel@127.0.0.1:"), std::string::npos)
      << standardError;
  EXPECT_EQ(standardError.find("not-to-be-seen"), std::string::npos) << standardError;
  EXPECT_TRUE(app->boxes.empty());
}

TEST_F(MqttTimeline, AUrlThatCannotBeReadIsToldWithoutItsPasswordAndMqttStaysOff) {
  testing::internal::CaptureStderr();
  startWith("http://zonbel:not-to-be-seen@broker/h");
  std::string standardError = testing::internal::GetCapturedStderr();
  EXPECT_EQ(form().Events().mqtt(), nullptr);
  EXPECT_EQ(standardError,
            "zonbel: --mqtt (Mqtt): the URL must begin with mqtt:// or mqtts://; MQTT stays off\n");
  EXPECT_TRUE(form().Watching);
}

}  // namespace
}  // namespace zonbel::test
