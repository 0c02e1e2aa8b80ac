// The MQTT link against a real broker (mosquitto, started here on free ports): the will when
// the program is killed, events kept in order while the broker is away and sent when it is
// back, at most 100 of them, the status on each change, the retained entities and their
// discovery, the two commands on and off, a password with @ / and :, and TLS with the
// broker's certificate checked against the host name. Everything on the virtual loop: the
// retries and the keep-alive on its clock, the socket and the connect's answer as the real
// descriptors it polls.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "components/QtEventLoop.h"
#include "components/VirtualEventLoop.h"
#include "notify/MqttLink.h"
#include "notify/MqttTopics.h"
#include "tests/notify/MqttRig.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

using Lines = std::vector<std::string>;

class MqttLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = broker.anonymous();
    addListeners();
    if (IsSkipped()) return;
    if (!broker.start()) GTEST_SKIP() << "no MQTT broker for this test: " << broker.why();
  }
  virtual void addListeners() {}

  static std::string Url(int listenerPort, const std::string& rest = "t",
                         const std::string& scheme = "mqtt",
                         const std::string& host = "127.0.0.1") {
    return scheme + "://" + host + ":" + std::to_string(listenerPort) + "/" + rest;
  }
  static MqttConfig Config(const std::string& url) {
    MqttUrlParse parsed = ParseMqttUrl(url, nullptr);
    EXPECT_TRUE(parsed.url) << parsed.error;
    return {parsed.url.value_or(MqttUrl{}), {}, {}, {}, false};
  }
  std::unique_ptr<MqttLink> link(MqttConfig config) {
    auto made = std::make_unique<MqttLink>(
        loop, std::move(config), "test",
        MqttOutputs{[this](const std::string& text) { standardError.push_back(text); },
                    [this](const std::string& message) { logged.push_back(message); }});
    made->onCommand = [this](MqttCommand command) { commands.push_back(command); };
    loop.runPending();  // the first try
    return made;
  }
  std::unique_ptr<MqttLink> link(const std::string& url = {}) {
    return link(Config(url.empty() ? Url(port) : url));
  }
  bool waitFor(const std::function<bool()>& done) {
    return loop.waitForDescriptors(done, kDeadline);
  }
  // Until the link has given up its try: told, and waiting for its next.
  bool waitForRefusal() {
    return waitFor([&] { return !logged.empty() && !standardError.empty(); });
  }
  // The virtual clock runs on until the link is back (its pause grows to a minute).
  bool reconnect(MqttLink& l) {
    for (int step = 0; step < 200 && !l.connected(); ++step) {
      loop.runFor(Millis(1000));
      loop.waitForDescriptors([&] { return l.connected(); }, Millis(50));
    }
    return l.connected();
  }
  static NotifyEvent Event(int n) {
    NotifyEvent event;
    event.id = "ring";
    event.text = std::to_string(n) + " Ring(s) Detected";
    event.rings = n;
    return event;
  }
  static std::string RingsOf(const std::string& json) {
    return std::to_string(nlohmann::json::parse(json).at("rings").get<int>());
  }
  std::string told() const { return ::testing::PrintToString(standardError); }

  TempDir dir;
  QtEventLoop qtLoop;  // the subscribers' wake-ups; the link runs on `loop`
  VirtualEventLoop loop;
  ConfiguredBroker broker{dir.path()};
  int port = 0;
  Lines standardError;
  Lines logged;
  std::vector<MqttCommand> commands;
};

TEST_F(MqttLinkTest, TheBrokerSaysOfflineForAProgramThatWasKilled) {
  MqttSubscriber subscriber(qtLoop, port, "t/availability");
  QProcess program;
  program.start(QString(ZONBEL_MQTT_DRIVER), {QString::fromStdString(Url(port))});
  ASSERT_TRUE(program.waitForStarted());
  auto last = [&] {
    auto seen = subscriber.payloads("t/availability");
    return seen.empty() ? std::string() : seen.back();
  };
  ASSERT_TRUE(WaitFor(
      qtLoop, [&] { return last() == "online"; }, kDeadline));
  ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
  EXPECT_TRUE(WaitFor(
      qtLoop, [&] { return last() == "offline"; }, kDeadline));
  program.waitForFinished();
}

// Where the service's unit closes the network, the outage says so and names the drop-in that
// opens it, instead of the bare errno text.
TEST_F(MqttLinkTest, WithoutANetworkTheOutageNamesTheDropIn) {
  QProcess program;
  program.setReadChannel(QProcess::StandardError);
  program.start(QString(ZONBEL_MQTT_DRIVER), {"--no-network", QString::fromStdString(Url(port))});
  ASSERT_TRUE(program.waitForStarted());
  std::string told;
  while (told.find("zonbeld.service.d") == std::string::npos &&
         program.waitForReadyRead(static_cast<int>(kDeadline.count())))
    told += program.readAllStandardError().toStdString();
  program.kill();
  program.waitForFinished();
  if (told.find("seccomp:") != std::string::npos) GTEST_SKIP() << told;
  EXPECT_NE(told.find("the service has no network (Address family not supported by protocol); "
                      "the drop-in /etc/systemd/system/zonbeld.service.d/network.conf opens it"),
            std::string::npos)
      << told;
}

TEST_F(MqttLinkTest, ACleanEndSaysOfflineRetained) {
  auto l = link();
  ASSERT_TRUE(waitFor([&] { return l->connected(); }));
  l.reset();
  MqttSubscriber late(qtLoop, port, "t/availability");
  ASSERT_TRUE(waitFor([&] { return !late.messages().empty(); }));
  EXPECT_EQ(late.messages()[0].payload, "offline");
  EXPECT_TRUE(late.messages()[0].retained);
}

TEST_F(MqttLinkTest, EventsWhileTheBrokerIsAwayArriveInOrderAtMostAHundred) {
  MqttSubscriber subscriber(qtLoop, port, "t/event");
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
  Lines events = subscriber.payloads("t/event");
  EXPECT_EQ(RingsOf(events[0]), "0");
  for (int n = 6; n <= 105; ++n)
    EXPECT_EQ(RingsOf(events[static_cast<std::size_t>(n - 5)]), std::to_string(n));
  EXPECT_TRUE(waitFor([&] { return l->kept() == 0; }));
  // One outage, told once; the drop, told once.
  EXPECT_EQ(logged, (Lines{"MQTT Broker Unreachable", "MQTT Events Dropped"}));
  ASSERT_EQ(standardError.size(), 3u) << told();
  EXPECT_NE(standardError[0].find("unreachable"), std::string::npos) << standardError[0];
  EXPECT_NE(standardError[2].find("reached again"), std::string::npos) << standardError[2];
}

// The feed decides how often the countdown goes out; the link skips only what is unchanged.
TEST_F(MqttLinkTest, TheStatusGoesOutOnEachChangeAndNotWhenUnchanged) {
  MqttSubscriber subscriber(qtLoop, port, "t/status");
  auto l = link();
  ASSERT_TRUE(waitFor([&] { return l->connected() && subscriber.subscriptions() == 1; }));
  for (const char* text : {" Dialout To Pager In 00:02", " Dialout To Pager In 00:01",
                           " Dialout To Pager In 00:01", " Hanging Up", " Hanging Up"})
    l->publishStatus(text);
  ASSERT_TRUE(waitFor([&] { return subscriber.payloads("t/status").size() >= 3; }));
  EXPECT_EQ(subscriber.payloads("t/status"),
            (Lines{"Dialout To Pager In 00:02", "Dialout To Pager In 00:01", "Hanging Up"}));
}

// Idle, the link wakes for nothing but the keep-alive: one timer, due a keep-alive after the
// last packet, and nothing before it.
TEST_F(MqttLinkTest, IdleItWaitsOnlyForTheKeepAlive) {
  auto l = link();
  ASSERT_TRUE(waitFor([&] { return l->connected(); }));
  const Millis connectedAt = loop.now();
  const std::string pending = loop.describePending();
  EXPECT_NE(pending.find("MQTT keep-alive"), std::string::npos) << pending;
  EXPECT_EQ(pending.find('\n'), pending.rfind('\n')) << pending;  // one line: that timer only
  bool early = false;
  while (loop.hasPending() && loop.now() < connectedAt + Millis(60000) && !early) {
    loop.runFor(Millis(1000));
    early = loop.describePending().find("MQTT keep-alive") == std::string::npos;
  }
  EXPECT_FALSE(early) << loop.describePending();
  loop.runFor(Millis(2000));  // the PINGREQ: the connection stands
  EXPECT_TRUE(waitFor([&] { return l->connected() && l->kept() == 0; }));
}

TEST_F(MqttLinkTest, TheClientIdIsFixedByTheBaseTopicOrTheQuery) {
  auto l = link(Url(port, "house/line1"));
  ASSERT_TRUE(waitFor([&] { return l->connected(); }));
  auto named = link(Url(port, "t?client_id=kitchen"));
  ASSERT_TRUE(waitFor([&] { return named->connected(); }));
  EXPECT_NE(broker.output().find(" as zonbel-house/line1 "), std::string::npos) << broker.output();
  EXPECT_NE(broker.output().find(" as kitchen "), std::string::npos) << broker.output();
}

// A call through every retained topic, and the discovery of each entity: what someone
// subscribing later (Home Assistant starting) gets.
TEST_F(MqttLinkTest, ACallerRingingAProblemAndThePageDueAreRetainedWithTheirDiscovery) {
  auto l = link();
  ASSERT_TRUE(waitFor([&] { return l->connected(); }));
  l->publishRinging(true);
  l->publishCaller({"1225", "1405", "2220002222", "M\xDCLLER", Withheld::No}, "M\xDCLLER",
                   "2026-12-25T14:05:00+01:00");
  l->publishPageDue("2026-12-25T14:10:00+01:00");
  l->publishProblem(true);
  l->publishRinging(false);
  l->publishProblem(false);
  l->publishCaller({"1225", "1406", "Private", "", Withheld::Private}, "",
                   "2026-12-25T14:06:00+01:00");
  l->publishPageDue(std::nullopt);
  l->publishEvent(Event(1));  // its PUBACK comes after the broker has taken all before it
  ASSERT_TRUE(waitFor([&] { return l->kept() == 0; }));
  MqttSubscriber late(qtLoop, port, "#");
  auto last = [&](const std::string& topic) {
    Lines seen = late.payloads(topic);
    return seen.empty() ? std::string("(none)") : seen.back();
  };
  ASSERT_TRUE(waitFor([&] { return last("t/page_due") == "None" && last("t/problem") == "OFF"; }));
  EXPECT_EQ(last("t/ringing"), "OFF");
  EXPECT_EQ(last("t/caller"),
            "{\"number\":null,\"name\":null,\"time\":\"2026-12-25T14:06:00+01:00\","
            "\"withheld\":\"private\"}");
  for (const ReceivedMessage& m : late.messages()) EXPECT_TRUE(m.retained) << m.topic;

  struct Expected {
    const char* topic;
    const char* name;
    const char* stateTopic;
    const char* deviceClass;  // "" for none
  };
  for (const Expected& e :
       {Expected{"homeassistant/sensor/zonbel_t/status/config", "Status", "t/status", ""},
        Expected{"homeassistant/event/zonbel_t/event/config", "Event", "t/event", ""},
        Expected{"homeassistant/sensor/zonbel_t/caller/config", "Last caller", "t/caller", ""},
        Expected{"homeassistant/binary_sensor/zonbel_t/ringing/config", "Ringing", "t/ringing", ""},
        Expected{"homeassistant/binary_sensor/zonbel_t/problem/config", "Modem problem",
                 "t/problem", "problem"},
        Expected{"homeassistant/sensor/zonbel_t/page_due/config", "Page due", "t/page_due",
                 "timestamp"}}) {
    SCOPED_TRACE(e.topic);
    Lines configs = late.payloads(e.topic);
    ASSERT_EQ(configs.size(), 1u);
    nlohmann::json config = nlohmann::json::parse(configs[0]);
    EXPECT_EQ(config.at("name"), e.name);
    EXPECT_EQ(config.at("state_topic"), e.stateTopic);
    EXPECT_EQ(config.value("device_class", ""), e.deviceClass);
    EXPECT_EQ(config.at("availability_topic"), "t/availability");
    EXPECT_EQ(config.at("device").at("identifiers"), nlohmann::json::array({"zonbel_t"}));
    EXPECT_EQ(config.at("unique_id").get<std::string>().rfind("zonbel_t_", 0), 0u);
  }
  nlohmann::json caller =
      nlohmann::json::parse(late.payloads("homeassistant/sensor/zonbel_t/caller/config").at(0));
  EXPECT_EQ(caller.at("json_attributes_topic"), "t/caller");
  EXPECT_NE(
      caller.at("value_template").get<std::string>().find("value_json.name or value_json.number"),
      std::string::npos);
  nlohmann::json event =
      nlohmann::json::parse(late.payloads("homeassistant/event/zonbel_t/event/config").at(0));
  EXPECT_EQ(event.at("event_types").at(0), "started");
  // No commands asked for: no button announced, and none subscribed.
  EXPECT_TRUE(late.payloads("homeassistant/button/zonbel_t/test_page/config").empty());
  EXPECT_EQ(broker.output().find("t/command"), std::string::npos) << broker.output();
}

// A retained command (left on the broker by anyone) would page at every connection: only a
// press counts. Anything else is ignored, told once.
TEST_F(MqttLinkTest, WithCommandsTheTwoButtonsPageAndAbortAndNothingElseDoes) {
  ASSERT_TRUE(PublishOnce(port, "t/command", "test-page", true));
  MqttConfig config = Config(Url(port));
  config.commands = true;
  auto l = link(config);
  ASSERT_TRUE(waitFor([&] { return l->connected(); }));
  ASSERT_TRUE(
      waitFor([&] { return broker.output().find("\tt/command (QoS 1)") != std::string::npos; }));
  ASSERT_TRUE(waitFor([&] { return !standardError.empty(); }));  // the retained one
  MqttSubscriber late(qtLoop, port, "homeassistant/button/#");
  ASSERT_TRUE(waitFor([&] { return late.messages().size() == 2; }));
  for (const ReceivedMessage& m : late.messages()) {
    const bool testPage = m.topic.find("test_page") != std::string::npos;
    nlohmann::json button = nlohmann::json::parse(m.payload);
    EXPECT_EQ(button.at("command_topic"), "t/command");
    EXPECT_EQ(button.at("name"), testPage ? "Test page" : "Abort countdown");
    EXPECT_EQ(button.at("payload_press"), testPage ? "test-page" : "abort");
  }
  ASSERT_TRUE(PublishOnce(port, "t/command", "", true));  // the retained one cleared
  ASSERT_TRUE(PublishOnce(port, "t/command", "test-page\n", false));
  ASSERT_TRUE(waitFor([&] { return commands.size() == 1; }));
  ASSERT_TRUE(PublishOnce(port, "t/command", "reboot", false));
  ASSERT_TRUE(PublishOnce(port, "t/command", "abort", false));
  ASSERT_TRUE(waitFor([&] { return commands.size() == 2; }));
  EXPECT_EQ(commands, (std::vector<MqttCommand>{MqttCommand::TestPage, MqttCommand::Abort}));
  ASSERT_EQ(standardError.size(), 1u) << told();
  EXPECT_NE(standardError[0].find("only test-page and abort"), std::string::npos) << told();
}

// Buttons a run with commands announced are taken away by a run without them.
TEST_F(MqttLinkTest, WithoutCommandsTheButtonsOfAnEarlierRunAreCleared) {
  MqttConfig config = Config(Url(port));
  config.commands = true;
  auto first = link(config);
  ASSERT_TRUE(waitFor([&] { return first->connected(); }));
  {
    MqttSubscriber seen(qtLoop, port, "homeassistant/button/#");
    ASSERT_TRUE(waitFor([&] { return seen.messages().size() == 2; }));
  }
  first.reset();
  auto second = link();
  ASSERT_TRUE(waitFor([&] { return second->connected(); }));
  second->publishEvent(Event(1));
  ASSERT_TRUE(waitFor([&] { return second->kept() == 0; }));  // the discovery went before it
  MqttSubscriber late(qtLoop, port, "#");
  ASSERT_TRUE(waitFor([&] { return !late.payloads("t/availability").empty(); }));
  for (const ReceivedMessage& m : late.messages())
    EXPECT_EQ(m.topic.find("homeassistant/button/"), std::string::npos) << m.topic;
  ASSERT_TRUE(PublishOnce(port, "t/command", "test-page", false));
  second->publishEvent(Event(2));
  ASSERT_TRUE(waitFor([&] { return second->kept() == 0; }));
  EXPECT_TRUE(commands.empty());
}

class MqttPasswordTest : public MqttLinkTest {
 protected:
  void addListeners() override { securePort = broker.withPasswords("zonbel", "p@s/s:w"); }
  int securePort = 0;
};

TEST_F(MqttPasswordTest, APasswordWithAtSlashAndColonIsTakenPercentEncoded) {
  auto l = link(Url(securePort, "t", "mqtt", "zonbel:p%40s%2Fs%3Aw@127.0.0.1"));
  ASSERT_TRUE(waitFor([&] { return l->connected(); })) << told();
  EXPECT_TRUE(standardError.empty()) << told();
}

TEST_F(MqttPasswordTest, AWrongPasswordIsToldOnceWithoutIt) {
  auto l = link(Url(securePort, "t", "mqtt", "zonbel:p%40s%2Fs%3Ax@127.0.0.1"));
  ASSERT_TRUE(waitForRefusal());
  for (int n = 0; n < 5; ++n) {
    loop.runFor(Millis(20000));
    loop.waitForDescriptors([] { return false; }, Millis(100));
  }
  EXPECT_FALSE(l->connected());
  ASSERT_EQ(standardError.size(), 1u) << told();
  EXPECT_NE(standardError[0].find("not authorised"), std::string::npos) << told();
  for (const char* piece : {"p@s", "s:x", "%40"})
    EXPECT_EQ(standardError[0].find(piece), std::string::npos) << told();
}

class MqttTlsTest : public MqttLinkTest {
 protected:
  void addListeners() override {
    if (!certificates.make()) GTEST_SKIP() << "openssl could not make the test's certificates";
    tlsPort = broker.tls(certificates, "localhost");
    otherHostPort = broker.tls(certificates, "otherhost");
  }
  MqttConfig tlsConfig(int listenerPort, bool withCa) {
    MqttConfig config = Config(Url(listenerPort, "t", "mqtts", "localhost"));
    if (withCa) config.caFile = certificates.ca();
    return config;
  }
  TestCertificates certificates{dir.path()};
  int tlsPort = 0;
  int otherHostPort = 0;
};

TEST_F(MqttTlsTest, TheBrokerIsReachedWithItsCa) {
  auto l = link(tlsConfig(tlsPort, true));
  ASSERT_TRUE(waitFor([&] { return l->connected(); })) << told();
  l->publishStatus("Waiting For A Call");
  MqttSubscriber late(qtLoop, port, "t/status");
  EXPECT_TRUE(waitFor([&] { return late.payloads("t/status") == Lines{"Waiting For A Call"}; }));
}

// A certificate the system's CAs did not sign, or one for another host name, is refused:
// told once for the outage, with OpenSSL's reason, and tried again.
TEST_F(MqttTlsTest, ACertificateNotTrustedOrForAnotherHostIsRefusedAndToldOnce) {
  struct Case {
    const char* name;
    int listenerPort;
    bool withCa;
    const char* reason;
  };
  for (const Case& c : {Case{"unknown CA", tlsPort, false, "certificate verify failed"},
                        Case{"other host", otherHostPort, true, "host name verification failed"}}) {
    SCOPED_TRACE(c.name);
    standardError.clear();
    logged.clear();
    auto l = link(tlsConfig(c.listenerPort, c.withCa));
    ASSERT_TRUE(waitForRefusal());
    loop.runFor(Millis(1000));  // a second try, refused again
    loop.runFor(Millis(2000));
    loop.waitForDescriptors([] { return false; }, Millis(300));
    EXPECT_FALSE(l->connected());
    ASSERT_EQ(standardError.size(), 1u) << told();
    EXPECT_NE(standardError[0].find(c.reason), std::string::npos) << told();
    EXPECT_EQ(logged, Lines{"MQTT Broker Unreachable"});
  }
}

// A name server that never answers, in the resolver's place (a mount namespace of the driver's
// own with /etc/resolv.conf and /etc/hosts bind-mounted): while the broker's name is looked
// up, the loop's 100 ms timer goes on ticking; once the name is in /etc/hosts the broker is
// reached.
class MqttSilentNameServerTest : public MqttLinkTest {
 protected:
  void addListeners() override {
    silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(0x7f00004d);  // 127.0.0.77
    if (::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      GTEST_SKIP() << "no silent name server here (127.0.0.77:53: " << std::strerror(errno) << ")";
  }
  void TearDown() override {
    if (silent >= 0) ::close(silent);
  }
  void startDriver(QStringList mode) {
    std::ofstream(resolv) << "nameserver 127.0.0.77\noptions timeout:2 attempts:1\n";
    std::ofstream(hosts) << "127.0.0.1 localhost\n";
    mode << QString::fromStdString(Url(port, "t", "mqtt", "broker.zonbel.test"));
    driver.start("unshare",
                 QStringList{"-m", "sh", "-c",
                             "mount --bind \"$1\" /etc/resolv.conf && "
                             "mount --bind \"$2\" /etc/hosts && shift 2 && exec \"$@\"",
                             "sh", QString::fromStdString(resolv), QString::fromStdString(hosts),
                             ZONBEL_MQTT_SILENT_NAME_DRIVER} +
                     mode);
    ASSERT_TRUE(driver.waitForStarted());
  }
  // What the driver wrote on `channel` until `text` came, or the deadline passed.
  std::string readUntil(QProcess::ProcessChannel channel, const std::string& text) {
    driver.setReadChannel(channel);
    std::string seen;
    while (seen.find(text) == std::string::npos && driver.waitForReadyRead(kDeadline.count()))
      seen += driver.readAll().toStdString();
    return seen;
  }
  bool asked() {
    char datagram[512];
    return ::recv(silent, datagram, sizeof datagram, 0) > 0;
  }
  int silent = -1;
  std::string resolv = (dir.path() / "resolv.conf").string();
  std::string hosts = (dir.path() / "hosts").string();
  QProcess driver;
};

TEST_F(MqttSilentNameServerTest, TheLookupHoldsUpNothingAndTheBrokerIsReachedOnceTheNameResolves) {
  startDriver({});
  std::string told = readUntil(QProcess::StandardError, "unreachable");
  ASSERT_NE(told.find("unreachable"), std::string::npos) << told;
  EXPECT_TRUE(asked()) << "the resolver never asked the silent name server";
  std::ofstream(hosts, std::ios::app) << "127.0.0.1 broker.zonbel.test\n";
  ASSERT_TRUE(driver.waitForFinished(20000));
  std::istringstream result(driver.readAllStandardOutput().toStdString());
  std::string state;
  long long elapsed = 0, longestGap = 0, ticks = 0;
  result >> state >> elapsed >> longestGap >> ticks;
  EXPECT_EQ(state, "connected") << told << driver.readAllStandardError().toStdString();
  EXPECT_GE(elapsed, 2000);  // the name server's time-out, then the retry after 1 s
  EXPECT_LT(longestGap, 500) << "the loop stood still while the name was looked up";
  EXPECT_GE(ticks, elapsed / 100 / 2);
}

// A lookup still unanswered at the connect's limit is given up (told as the outage); its late
// answer is dropped, the next try waits for its thread to end, and then reaches the broker.
TEST_F(MqttSilentNameServerTest, ALookupUnansweredAtTheLimitIsGivenUpAndTheNextTryGoesOn) {
  startDriver({"virtual"});
  std::string out = readUntil(QProcess::StandardOutput, "abandoned");
  ASSERT_NE(out.find("abandoned"), std::string::npos) << out;
  // The given-up lookup is waiting on the silent server now, past /etc/hosts.
  pollfd query{silent, POLLIN, 0};
  ASSERT_EQ(::poll(&query, 1, static_cast<int>(kDeadline.count())), 1);
  std::ofstream(hosts, std::ios::app) << "127.0.0.1 broker.zonbel.test\n";
  ASSERT_TRUE(driver.waitForFinished(25000));
  out += driver.readAllStandardOutput().toStdString();
  std::string told = driver.readAllStandardError().toStdString();
  EXPECT_NE(out.find("abandoned\nconnected"), std::string::npos) << out << told;
  EXPECT_NE(told.find("the name server gave no answer for broker.zonbel.test within 30 s"),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("unreachable"), told.rfind("unreachable")) << told;  // told once
  EXPECT_NE(told.find("reached again"), std::string::npos) << told;
}

}  // namespace
}  // namespace zonbel::test
