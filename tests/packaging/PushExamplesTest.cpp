// The push and web-hook examples against a local HTTP server standing in for ntfy and for a
// web hook: what reaches the server (headers and body) for each kind of event, a caller's
// text that arrives as data only, the token kept off the command line, and clear errors.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <filesystem>
#include <string>

#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kHostile = "--help $(touch pwned) `touch pwned`; 'q' \"d\"\r\nBcc: x@y *";

struct Request {
  std::string head;  // the request line and the headers
  std::string body;
};

// Answers every request with `status`, keeping what it was sent.
class HttpStandIn {
 public:
  explicit HttpStandIn(int status = 200) : status_(status) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
  }
  std::vector<Request> requests;

 private:
  void serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<std::string>();
    QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, buffer] {
      *buffer += socket->readAll().toStdString();
      std::size_t end = buffer->find("\r\n\r\n");
      if (end == std::string::npos) return;
      std::string head = buffer->substr(0, end);
      std::size_t length = 0;
      std::size_t at = QString::fromStdString(head).toLower().toStdString().find("content-length:");
      if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
      if (buffer->size() < end + 4 + length) return;
      requests.push_back({head, buffer->substr(end + 4, length)});
      socket->write(("HTTP/1.1 " + std::to_string(status_) +
                     " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                        .c_str());
      socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
  QTcpServer server_;
  int status_;
};

class PushExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    curl_ = QStandardPaths::findExecutable("curl");
    if (curl_.isEmpty()) GTEST_SKIP() << "no curl here: the examples need it";
  }
  struct Result {
    int status;
    std::string standardError;
    std::string arguments;  // every command line the script ran, as ps would show it
  };
  // Runs `script` as Zonbel does, the stand-in's requests answered meanwhile. curl is
  // reached through a wrapper that notes its command line.
  Result run(const std::string& script, const std::vector<std::pair<QString, QString>>& env) {
    fs::create_directories(dir_ / "bin");
    std::string wrapper = (dir_ / "bin" / "curl").string();
    if (!fs::exists(wrapper)) {
      FILE* f = std::fopen(wrapper.c_str(), "w");
      std::fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$*\" >> '%s'\nexec '%s' \"$@\"\n",
                   (dir_ / "curl.args").c_str(), curl_.toStdString().c_str());
      std::fclose(f);
      fs::permissions(wrapper, fs::perms::owner_all);
    }
    QProcessEnvironment environment;
    environment.insert("PATH", QString::fromStdString((dir_ / "bin").string()) + ":/usr/bin:/bin");
    for (const auto& [name, value] : env) environment.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(dir_.string()));
    QEventLoop wait;
    QObject::connect(&process, &QProcess::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(20000, &wait, &QEventLoop::quit);
    process.start(QString(ZONBEL_EXAMPLES "/") + QString::fromStdString(script),
                  {env.empty() ? QString() : env[0].second, QString()});
    wait.exec();
    std::string arguments;
    if (fs::exists(dir_ / "curl.args")) {
      FILE* f = std::fopen((dir_ / "curl.args").c_str(), "r");
      char chunk[4096];
      std::size_t got;
      while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) arguments.append(chunk, got);
      std::fclose(f);
    }
    return {process.exitCode(), process.readAllStandardError().toStdString(), arguments};
  }
  static bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

  QString curl_;
  zonbel::test::TempDir tempDir_{"zonbel-push"};
  fs::path dir_ = tempDir_.path();
};

struct NtfyCase {
  const char* name;
  const char* id;
  const char* title;
  const char* priority;
};

std::ostream& operator<<(std::ostream& out, const NtfyCase& c) { return out << c.name; }

class NtfyExample : public PushExamples, public ::testing::WithParamInterface<NtfyCase> {};

TEST_P(NtfyExample, SendsTheEventAsTheBodyWithTitleAndPriorityByKind) {
  const NtfyCase& c = GetParam();
  HttpStandIn ntfy;
  std::string event = "Dialed Pager " + kHostile;
  Result result =
      run("zonbel-ntfy", {{"ZONBEL_EVENT", QString::fromStdString(event)},
                          {"ZONBEL_EVENT_ID", c.id},
                          {"ZONBEL_CALLER", QString::fromStdString(kHostile)},
                          {"ZONBEL_NTFY_URL", QString::fromStdString(ntfy.url("/zonbel"))}});
  ASSERT_EQ(result.status, 0) << result.standardError;
  ASSERT_EQ(ntfy.requests.size(), 1u);
  const Request& request = ntfy.requests[0];
  EXPECT_TRUE(request.head.starts_with("POST /zonbel ")) << request.head;
  EXPECT_TRUE(Has(request.head, std::string("\r\nTitle: ") + c.title + "\r\n")) << request.head;
  EXPECT_TRUE(Has(request.head, std::string("\r\nPriority: ") + c.priority + "\r\n"))
      << request.head;
  // Control characters go; everything else arrives as it was, in the body alone.
  std::string flat = "--help $(touch pwned) `touch pwned`; 'q' \"d\"Bcc: x@y *";
  EXPECT_EQ(request.body, "Dialed Pager " + flat + "\nCaller: " + flat + "\n");
  EXPECT_FALSE(Has(request.head, "Bcc")) << request.head;
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NtfyExample,
    ::testing::Values(NtfyCase{"Dialed", "dialed", "Pager dialled", "high"},
                      NtfyCase{"Ring", "ring", "The phone is ringing", "default"},
                      NtfyCase{"ModemLost", "modem-lost", "Zonbel needs a look", "high"},
                      NtfyCase{"HungUp", "hung-up", "Zonbel", "low"}),
    zonbel::test::PrintedName());

TEST_F(PushExamples, TheTokenGoesAsABearerHeaderNeverOnTheCommandLine) {
  HttpStandIn ntfy;
  Result result = run("zonbel-ntfy", {{"ZONBEL_EVENT", "Dialed Pager"},
                                      {"ZONBEL_EVENT_ID", "dialed"},
                                      {"ZONBEL_NTFY_URL", QString::fromStdString(ntfy.url("/t"))},
                                      {"ZONBEL_NTFY_TOKEN", "tk_secret123"}});
  ASSERT_EQ(result.status, 0) << result.standardError;
  ASSERT_EQ(ntfy.requests.size(), 1u);
  EXPECT_TRUE(Has(ntfy.requests[0].head, "\r\nAuthorization: Bearer tk_secret123"));
  EXPECT_FALSE(Has(result.arguments, "tk_secret123")) << result.arguments;
}

TEST_F(PushExamples, TheWebHookGetsTheEventsJsonUnchanged) {
  HttpStandIn hook;
  std::string json = "{\"event\": \"caller\", \"text\": \"Caller 2220002222 " +
                     std::string("'q' $(x)") +
                     "\", \"caller\": {\"number\": \"2220002222\", \"name\": \"\\\"d\\\" `x`\"}}";
  Result result = run("zonbel-webhook",
                      {{"ZONBEL_EVENT", "Caller 2220002222"},
                       {"ZONBEL_EVENT_JSON", QString::fromStdString(json)},
                       {"ZONBEL_WEBHOOK_URL", QString::fromStdString(hook.url("/api/webhook/z"))},
                       {"ZONBEL_WEBHOOK_TOKEN", "abc.def"}});
  ASSERT_EQ(result.status, 0) << result.standardError;
  ASSERT_EQ(hook.requests.size(), 1u);
  EXPECT_TRUE(hook.requests[0].head.starts_with("POST /api/webhook/z ")) << hook.requests[0].head;
  EXPECT_TRUE(Has(hook.requests[0].head, "\r\nContent-Type: application/json\r\n"));
  EXPECT_TRUE(Has(hook.requests[0].head, "\r\nAuthorization: Bearer abc.def"));
  EXPECT_EQ(hook.requests[0].body, json);
  EXPECT_FALSE(Has(result.arguments, "abc.def"));
}

struct ErrorCase {
  const char* name;
  const char* script;
  const char* variable;  // set to the stand-in's URL, or left out when nullptr
  int serverStatus;
  const char* said;  // on standard error
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.name; }

class PushExampleErrors : public PushExamples, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PushExampleErrors, EndNonZeroSayingWhy) {
  const ErrorCase& c = GetParam();
  HttpStandIn server(c.serverStatus);
  std::vector<std::pair<QString, QString>> env{{"ZONBEL_EVENT", "Dialed Pager"},
                                               {"ZONBEL_EVENT_JSON", "{}"}};
  if (c.variable) env.emplace_back(c.variable, QString::fromStdString(server.url("/x")));
  Result result = run(c.script, env);
  EXPECT_NE(result.status, 0);
  EXPECT_TRUE(Has(result.standardError, c.said)) << result.standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PushExampleErrors,
    ::testing::Values(
        ErrorCase{"NtfyWithoutUrl", "zonbel-ntfy", nullptr, 200, "set ZONBEL_NTFY_URL"},
        ErrorCase{"WebHookWithoutUrl", "zonbel-webhook", nullptr, 200, "set ZONBEL_WEBHOOK_URL"},
        ErrorCase{"NtfyRefused", "zonbel-ntfy", "ZONBEL_NTFY_URL", 403, "403"},
        ErrorCase{"WebHookRefused", "zonbel-webhook", "ZONBEL_WEBHOOK_URL", 500, "500"}),
    zonbel::test::PrintedName());

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
