#pragma once
// A real MQTT broker for the tests (mosquitto on a free loopback port, started and stopped by
// the test) and a subscriber that records every message it gets. The subscriber runs
// libmosquitto's own thread; each message wakes Qt's loop, so a test waits with WaitFor.
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/QtWait.h"

namespace zonbel::test {

// A loopback port nothing listens on just now.
inline int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(s);
  return ntohs(address.sin_port);
}

class MqttBroker {
 public:
  MqttBroker(QtEventLoop& loop, const std::filesystem::path& folder)
      : loop_(loop), config_(folder / "mosquitto.conf"), port_(FreePort()) {
    std::ofstream(config_) << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\n"
                           << "persistence false\nlog_dest stderr\nlog_type all\n";
  }
  ~MqttBroker() { stop(); }

  // False, with the reason in why(), when mosquitto cannot be started here.
  bool start() {
    process_.setProgram("mosquitto");
    process_.setArguments({"-c", QString::fromStdString(config_.string())});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead, [this] { loop_.post([] {}, "broker said"); });
    process_.start();
    if (!process_.waitForStarted(5000)) {
      why_ = "mosquitto could not be started: " + process_.errorString().toStdString();
      return false;
    }
    std::string seen;
    bool running = WaitFor(
        loop_,
        [&] {
          seen += process_.readAll().toStdString();
          return seen.find(" running") != std::string::npos;
        },
        kDeadline);
    if (!running) why_ = "mosquitto did not come up on port " + std::to_string(port_) + ": " + seen;
    return running;
  }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(5000);
  }
  int port() const { return port_; }
  std::string url(const std::string& base) const {
    return "mqtt://127.0.0.1:" + std::to_string(port_) + "/" + base;
  }
  const std::string& why() const { return why_; }

 private:
  QtEventLoop& loop_;
  std::filesystem::path config_;
  int port_;
  QProcess process_;
  std::string why_;
};

struct ReceivedMessage {
  std::string topic;
  std::string payload;
  bool retained;
};

class MqttSubscriber {
 public:
  MqttSubscriber(QtEventLoop& loop, int port, std::string filter)
      : loop_(loop), filter_(std::move(filter)) {
    mosquitto_lib_init();
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_connect_callback_set(client_, [](mosquitto* m, void* self, int result) {
      if (result == 0)
        mosquitto_subscribe(m, nullptr, static_cast<MqttSubscriber*>(self)->filter_.c_str(), 1);
    });
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int, int, const int*) {
      static_cast<MqttSubscriber*>(self)->note([](MqttSubscriber& s) { ++s.subscriptions_; });
    });
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* m) {
      std::string payload(static_cast<const char*>(m->payload),
                          static_cast<std::size_t>(m->payloadlen));
      static_cast<MqttSubscriber*>(self)->note([&](MqttSubscriber& s) {
        s.messages_.push_back({m->topic, payload, m->retain});
      });
    });
    mosquitto_reconnect_delay_set(client_, 1, 1, false);
    mosquitto_connect_async(client_, "127.0.0.1", port, 60);
    mosquitto_loop_start(client_);
  }
  ~MqttSubscriber() {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
  }
  // How many times the subscription has been made (again after each reconnect).
  int subscriptions() {
    std::lock_guard lock(mutex_);
    return subscriptions_;
  }
  std::vector<ReceivedMessage> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<std::string> payloads(const std::string& topic) {
    std::vector<std::string> found;
    for (const ReceivedMessage& m : messages())
      if (m.topic == topic) found.push_back(m.payload);
    return found;
  }

 private:
  template <typename Change>
  void note(Change change) {
    {
      std::lock_guard lock(mutex_);
      change(*this);
    }
    // Wakes the test's wait on Qt's loop, which checks what came.
    // A call still queued when the subscriber goes is dropped with its context.
    QMetaObject::invokeMethod(
        &context_, [this] { loop_.post([] {}, "message came"); }, Qt::QueuedConnection);
  }

  QtEventLoop& loop_;
  QObject context_;
  std::string filter_;
  mosquitto* client_;
  std::mutex mutex_;
  int subscriptions_ = 0;
  std::vector<ReceivedMessage> messages_;
};

}  // namespace zonbel::test
