#pragma once
// A real mosquitto for the MQTT link's tests, made to order: listeners for anonymous clients,
// for a password file, and TLS ones with certificates a CA of the test's own signed (for
// "localhost" and for another host name). Everything runs on the virtual loop: the link's
// socket and its connector's eventfd are real descriptors that loop polls, and the
// subscriber's messages (libmosquitto's own thread) are seen by a condition it checks.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/MqttBroker.h"

namespace zonbel::test {

// Runs a tool with its arguments (no shell between); true when it ended well.
inline bool RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(program, arguments);
  return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
         tool.exitCode() == 0;
}

// A CA of the test's own and two server certificates it signed: "localhost" and "otherhost",
// each with its subjectAltName.
class TestCertificates {
 public:
  explicit TestCertificates(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool make() {
    return RunTool("openssl",
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                    "/CN=Zonbel Test CA", "-keyout", path("ca.key"), "-out", path("ca.crt")}) &&
           server("localhost") && server("otherhost");
  }
  std::string ca() const { return (folder_ / "ca.crt").string(); }
  std::string cert(const std::string& host) const { return (folder_ / (host + ".crt")).string(); }
  std::string key(const std::string& host) const { return (folder_ / (host + ".key")).string(); }

 private:
  QString path(const std::string& name) const {
    return QString::fromStdString((folder_ / name).string());
  }
  bool server(const std::string& host) {
    const std::string extensions = (folder_ / (host + ".ext")).string();
    std::ofstream(extensions) << "subjectAltName=DNS:" << host << "\n";
    const QString h = QString::fromStdString(host);
    return RunTool("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + h,
                               "-keyout", path(host + ".key"), "-out", path(host + ".csr")}) &&
           RunTool("openssl",
                   {"x509", "-req", "-in", path(host + ".csr"), "-CA", path("ca.crt"), "-CAkey",
                    path("ca.key"), "-CAcreateserial", "-days", "2", "-extfile",
                    QString::fromStdString(extensions), "-out", path(host + ".crt")});
  }
  std::filesystem::path folder_;
};

// mosquitto with the listeners a test asks for, each on a free loopback port.
class ConfiguredBroker {
 public:
  explicit ConfiguredBroker(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~ConfiguredBroker() { stop(); }
  ConfiguredBroker(const ConfiguredBroker&) = delete;
  ConfiguredBroker& operator=(const ConfiguredBroker&) = delete;

  // Listeners, before start(); each gives its port.
  int anonymous() { return listener("allow_anonymous true\n"); }
  int withPasswords(const std::string& user, const std::string& password) {
    const std::string file = (folder_ / "passwords").string();
    if (!RunTool("mosquitto_passwd",
                 {"-c", "-b", QString::fromStdString(file), QString::fromStdString(user),
                  QString::fromStdString(password)}))
      why_ = "mosquitto_passwd failed";
    return listener("allow_anonymous false\npassword_file " + file + "\n");
  }
  int tls(const TestCertificates& certificates, const std::string& host) {
    return listener("allow_anonymous true\ncafile " + certificates.ca() + "\ncertfile " +
                    certificates.cert(host) + "\nkeyfile " + certificates.key(host) + "\n");
  }

  // False, with the reason in why(), when mosquitto cannot be started here.
  bool start() {
    if (!why_.empty()) return false;
    const std::string config = (folder_ / "mosquitto.conf").string();
    // As root it would drop to its own user, who may not read the test's folder.
    std::ofstream(config) << "user root\nper_listener_settings true\npersistence false\n"
                          << "log_dest stderr\nlog_type all\n"
                          << listeners_;
    process_.setProgram("mosquitto");
    process_.setArguments({"-c", QString::fromStdString(config)});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) {
      why_ = "mosquitto could not be started: " + process_.errorString().toStdString();
      return false;
    }
    while (output_.find(" running") == std::string::npos && process_.waitForReadyRead(5000))
      output_ += process_.readAll().toStdString();
    if (output_.find(" running") == std::string::npos)
      why_ = "mosquitto did not come up: " + output_;
    return why_.empty();
  }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    process_.waitForFinished(5000);
  }
  // What it has logged so far (the clients' ids, their subscriptions).
  const std::string& output() {
    while (process_.waitForReadyRead(20)) output_ += process_.readAll().toStdString();
    output_ += process_.readAll().toStdString();
    return output_;
  }
  const std::string& why() const { return why_; }

 private:
  int listener(const std::string& settings) {
    int port = FreePort();
    listeners_ += "listener " + std::to_string(port) + " 127.0.0.1\n" + settings;
    return port;
  }

  std::filesystem::path folder_;
  std::string listeners_;
  QProcess process_;
  std::string output_;
  std::string why_;
};

// Publishes one message to the broker and returns once the broker has taken it (its PUBACK).
inline bool PublishOnce(int port, const std::string& topic, const std::string& payload,
                        bool retained) {
  mosquitto_lib_init();
  bool taken = false;
  mosquitto* client = mosquitto_new(nullptr, true, &taken);
  mosquitto_publish_callback_set(
      client, [](mosquitto*, void* flag, int) { *static_cast<bool*>(flag) = true; });
  bool ok = mosquitto_connect(client, "127.0.0.1", port, 60) == MOSQ_ERR_SUCCESS &&
            mosquitto_publish(client, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                              payload.data(), 1, retained) == MOSQ_ERR_SUCCESS;
  for (int round = 0; ok && !taken && round < 50; ++round)
    ok = mosquitto_loop(client, 100, 1) == MOSQ_ERR_SUCCESS;
  mosquitto_disconnect(client);
  mosquitto_destroy(client);
  return ok && taken;
}

}  // namespace zonbel::test
