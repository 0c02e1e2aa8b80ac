// The MQTT link against a real broker (mosquitto, started here on a free port): the will when
// the program is killed, events kept in order while the broker is away and sent when it is
// back, at most 100 of them, and each status change once. The retries
// run on the virtual clock; the socket through Qt's loop.
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>

#include "components/QtEventLoop.h"
#include "components/VirtualEventLoop.h"
#include "notify/MqttLink.h"
#include "tests/support/MqttBroker.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

class MqttLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!broker.start()) GTEST_SKIP() << "no MQTT broker for this test: " << broker.why();
  }
  std::unique_ptr<MqttLink> link() {
    auto made = std::make_unique<MqttLink>(
        virtualLoop, *ParseMqttUrl(broker.url("t"), nullptr).url, "test",
        MqttOutputs{[this](const std::string& text) { standardError.push_back(text); },
                    [this](const std::string& message) { logged.push_back(message); }});
    made->onTraffic = [this] { qtLoop.post([] {}, "MQTT traffic"); };
    virtualLoop.runPending();  // the first try
    return made;
  }
  bool waitFor(const std::function<bool()>& done) { return WaitFor(qtLoop, done, kDeadline); }
  static NotifyEvent Event(int n) {
    NotifyEvent event;
    event.id = "ring";
    event.text = std::to_string(n) + " Ring(s) Detected";
    event.rings = n;
    return event;
  }
  static std::string RingsOf(const std::string& json) {
    std::size_t at = json.find("\"rings\": ") + 9;
    return json.substr(at, json.find(',', at) - at);
  }
  // The virtual clock runs on until the link is back (its pause grows to a minute).
  bool reconnect(MqttLink& l) {
    for (int step = 0; step < 200 && !l.connected(); ++step) {
      virtualLoop.runFor(Millis(1000));
      WaitFor(
          qtLoop, [&] { return l.connected(); }, Millis(50));
    }
    return l.connected();
  }

  TempDir dir;
  QtEventLoop qtLoop;
  VirtualEventLoop virtualLoop;
  MqttBroker broker{qtLoop, dir.path()};
  std::vector<std::string> standardError;
  std::vector<std::string> logged;
};

TEST_F(MqttLinkTest, TheBrokerSaysOfflineForAProgramThatWasKilled) {
  MqttSubscriber subscriber(qtLoop, broker.port(), "t/availability");
  QProcess program;
  program.start(QString(ZONBEL_MQTT_DRIVER), {QString::fromStdString(broker.url("t"))});
  ASSERT_TRUE(program.waitForStarted());
  auto last = [&] {
    auto seen = subscriber.payloads("t/availability");
    return seen.empty() ? std::string() : seen.back();
  };
  ASSERT_TRUE(waitFor([&] { return last() == "online"; }));
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  EXPECT_TRUE(waitFor([&] { return last() == "offline"; }));
  program.waitForFinished();
}

TEST_F(MqttLinkTest, ACleanEndSaysOfflineRetained) {
  auto l = link();
  ASSERT_TRUE(waitFor([&] { return l->connected(); }));
  l.reset();
  MqttSubscriber late(qtLoop, broker.port(), "t/availability");
  ASSERT_TRUE(waitFor([&] { return !late.messages().empty(); }));
  EXPECT_EQ(late.messages()[0].payload, "offline");
  EXPECT_TRUE(late.messages()[0].retained);
}

TEST_F(MqttLinkTest, EventsWhileTheBrokerIsAwayArriveInOrderAtMostAHundred) {
  MqttSubscriber subscriber(qtLoop, broker.port(), "t/event");
  auto l = link();
  ASSERT_TRUE(waitFor([&] { return l->connected() && subscriber.subscriptions() == 1; }));
  l->publishEvent(Event(0));
  ASSERT_TRUE(waitFor([&] { return subscriber.payloads("t/event").size() == 1; }));
  broker.stop();
  ASSERT_TRUE(waitFor([&] { return !l->connected(); }));
  for (int n = 1; n <= 105; ++n) l->publishEvent(Event(n));
  EXPECT_EQ(l->kept(), kMostKeptEvents);
  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(waitFor([&] { return subscriber.subscriptions() == 2; }));
  ASSERT_TRUE(reconnect(*l));
  ASSERT_TRUE(waitFor([&] { return subscriber.payloads("t/event").size() == 101; }));
  std::vector<std::string> events = subscriber.payloads("t/event");
  EXPECT_EQ(RingsOf(events[0]), "0");
  for (int n = 6; n <= 105; ++n)
    EXPECT_EQ(RingsOf(events[static_cast<std::size_t>(n - 5)]), std::to_string(n));
  EXPECT_TRUE(waitFor([&] { return l->kept() == 0; }));
  // One outage, told once; the drop, told once.
  EXPECT_EQ(logged, (std::vector<std::string>{"MQTT Broker Unreachable", "MQTT Events Dropped"}));
  ASSERT_EQ(standardError.size(), 3u) << ::testing::PrintToString(standardError);
  EXPECT_NE(standardError[0].find("unreachable"), std::string::npos) << standardError[0];
  EXPECT_NE(standardError[2].find("reached again"), std::string::npos) << standardError[2];
}

// The countdown's once a minute is the event feed's (tests/app/EventFeedTest): the link
// publishes each change it is given, trimmed, and a repeated text once.
TEST_F(MqttLinkTest, EachStatusChangeGoesOutOnce) {
  MqttSubscriber subscriber(qtLoop, broker.port(), "t/status");
  auto l = link();
  ASSERT_TRUE(waitFor([&] { return l->connected() && subscriber.subscriptions() == 1; }));
  for (int left = 90; left >= 0; left -= 60) {
    char text[40];
    std::snprintf(text, sizeof text, " Dialout To Pager In %02d:%02d", left / 60, left % 60);
    l->publishStatus(text);
    virtualLoop.runFor(Millis(60000));
  }
  l->publishStatus(" Hanging Up");
  l->publishStatus(" Hanging Up");
  ASSERT_TRUE(waitFor([&] { return subscriber.payloads("t/status").size() >= 3; }));
  EXPECT_EQ(subscriber.payloads("t/status"),
            (std::vector<std::string>{"Dialout To Pager In 01:30", "Dialout To Pager In 00:30",
                                      "Hanging Up"}));
}

}  // namespace
}  // namespace zonbel::test
