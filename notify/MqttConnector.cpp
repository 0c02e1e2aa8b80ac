#include "notify/MqttConnector.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "notify/MqttLibrary.h"

namespace zonbel {

// What the thread and the loop share: the loop reads it only after the eventfd said so.
struct MqttConnector::Attempt {
  std::mutex mutex;
  bool finished = false;
  bool abandoned = false;
  MqttConnectResult answer;
  const MqttLibrary* mq = nullptr;  // loaded for the run
  int eventFd = -1;

  Attempt() = default;
  ~Attempt() {
    if (eventFd >= 0) ::close(eventFd);
  }
  Attempt(const Attempt&) = delete;
  Attempt& operator=(const Attempt&) = delete;
};

namespace {

void Connect(const std::shared_ptr<MqttConnector::Attempt>& attempt, const std::string& host,
             int port, int keepAliveSeconds) {
  mosquitto* client = attempt->answer.client;
  // The TLS handshake may begin (and fail) inside the call: its reasons are kept with the
  // answer. The thread's own errors go to the attempt it holds, never to the loop's state.
  std::string errors;
  attempt->mq->mosquitto_user_data_set(client, &errors);
  attempt->mq->mosquitto_log_callback_set(client,
                                          [](mosquitto*, void* kept, int level, const char* text) {
                                            if (level != MOSQ_LOG_ERR || !text) return;
                                            auto& log = *static_cast<std::string*>(kept);
                                            log += (log.empty() ? "" : "; ") + std::string(text);
                                          });
  const int result =
      attempt->mq->mosquitto_connect_async(client, host.c_str(), port, keepAliveSeconds);
  const int error = errno;
  attempt->mq->mosquitto_log_callback_set(client, nullptr);
  attempt->mq->mosquitto_user_data_set(client, nullptr);
  std::lock_guard lock(attempt->mutex);
  attempt->answer.errors = std::move(errors);
  attempt->finished = true;
  attempt->answer.result = result;
  attempt->answer.error = error;
  if (attempt->abandoned) {
    attempt->mq->mosquitto_destroy(client);
    attempt->answer.client = nullptr;
    return;
  }
  const std::uint64_t one = 1;
  (void)!::write(attempt->eventFd, &one, sizeof one);
}

}  // namespace

MqttConnector::~MqttConnector() { abandon(); }

bool MqttConnector::busy() {
  if (current_) return true;
  if (!abandoned_) return false;
  std::lock_guard lock(abandoned_->mutex);
  if (!abandoned_->finished) return true;
  abandoned_.reset();  // the thread destroyed its client itself
  return false;
}

bool MqttConnector::start(const MqttLibrary& mq, mosquitto* client, const std::string& host,
                          int port, int keepAliveSeconds) {
  if (busy()) return false;
  auto attempt = std::make_shared<Attempt>();
  attempt->eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (attempt->eventFd < 0) return false;
  attempt->answer.client = client;
  attempt->mq = &mq;
  try {
    std::thread(Connect, attempt, host, port, keepAliveSeconds).detach();
  } catch (const std::system_error&) {
    return false;
  }
  current_ = attempt;
  watch_ = loop_.watchDescriptor(
      attempt->eventFd, EventLoop::Readiness::Readable, [this] { answered(); },
      "MQTT connect answered");
  return true;
}

void MqttConnector::answered() {
  std::shared_ptr<Attempt> attempt = std::move(current_);
  loop_.removeWatch(watch_);
  watch_ = 0;
  if (!attempt) return;
  MqttConnectResult answer;
  {
    std::lock_guard lock(attempt->mutex);
    answer = attempt->answer;
  }
  if (done_) done_(answer);
}

void MqttConnector::abandon() {
  if (!current_) return;
  loop_.removeWatch(watch_);
  watch_ = 0;
  std::shared_ptr<Attempt> attempt = std::move(current_);
  std::lock_guard lock(attempt->mutex);
  attempt->abandoned = true;
  if (attempt->finished) {
    // Its answer came but was not read yet: the client is ours to drop.
    attempt->mq->mosquitto_destroy(attempt->answer.client);
    attempt->answer.client = nullptr;
    return;
  }
  abandoned_ = attempt;
}

}  // namespace zonbel
