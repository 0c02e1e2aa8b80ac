#include "notify/MqttLink.h"

#include <netdb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "components/ScopedValue.h"
#include "notify/EventJson.h"
#include "notify/MqttLibrary.h"
#include "notify/MqttTopics.h"

namespace zonbel {

namespace {

constexpr int kQos = 1;
constexpr int kMostClosingRounds = 10;  // of 100 ms: at the end, the broker gets a second
// libmosquitto counts the keep-alive in whole seconds of its own clock: a second more makes
// sure it finds the PINGREQ due when it is woken for it.
constexpr Millis kKeepAliveMargin{1000};
constexpr const char* kSystemCaFolder = "/etc/ssl/certs";
constexpr const char* kNetworkDropIn = "/etc/systemd/system/zonbeld.service.d/network.conf";

std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The service's unit closes the network (no address family but AF_UNIX, no address allowed).
bool NoNetwork(int result, int error) {
  return result == MOSQ_ERR_ERRNO && (error == EAFNOSUPPORT || error == EPERM);
}

}  // namespace

// libmosquitto's callbacks only note what happened; the link acts once its call has returned.
struct MqttCallbackNotes {
  bool connectAnswered = false;
  int connectResult = 0;
  bool disconnected = false;
  std::vector<int> sent;
  struct Message {
    std::string topic;
    std::string payload;
    bool retained;
  };
  std::vector<Message> messages;
  std::string errors;  // what libmosquitto logged as errors (OpenSSL's reasons among them)
};

namespace {

// The notes of the call into libmosquitto now running (one thread, one call at a time; the
// connector's thread sets no callbacks off: they are set once the client is handed back).
MqttCallbackNotes* gNotes = nullptr;

void SetCallbacks(const MqttLibrary& mq, mosquitto* client) {
  mq.mosquitto_connect_callback_set(client, [](mosquitto*, void*, int result) {
    if (!gNotes) return;
    gNotes->connectAnswered = true;
    gNotes->connectResult = result;
  });
  mq.mosquitto_disconnect_callback_set(client, [](mosquitto*, void*, int) {
    if (gNotes) gNotes->disconnected = true;
  });
  mq.mosquitto_publish_callback_set(client, [](mosquitto*, void*, int messageId) {
    if (gNotes) gNotes->sent.push_back(messageId);
  });
  mq.mosquitto_message_callback_set(client, [](mosquitto*, void*, const mosquitto_message* m) {
    if (!gNotes) return;
    gNotes->messages.push_back({m->topic,
                                std::string(static_cast<const char*>(m->payload),
                                            static_cast<std::size_t>(std::max(m->payloadlen, 0))),
                                m->retain});
  });
  mq.mosquitto_log_callback_set(client, [](mosquitto*, void*, int level, const char* text) {
    if (!gNotes || level != MOSQ_LOG_ERR || !text) return;
    gNotes->errors += (gNotes->errors.empty() ? "" : "; ") + std::string(text);
  });
}

std::string Why(const MqttLibrary& mq, int result, int error, const std::string& logged = {}) {
  std::string why = result == MOSQ_ERR_ERRNO ? std::strerror(error)
                    : result == MOSQ_ERR_EAI ? gai_strerror(error)
                                             : mq.mosquitto_strerror(result);
  return logged.empty() ? why : why + ": " + logged;
}

}  // namespace

MqttLink::MqttLink(EventLoop& loop, MqttConfig config, std::string version, MqttOutputs outputs)
    : loop_(loop),
      config_(std::move(config)),
      version_(std::move(version)),
      out_(std::move(outputs)) {
  std::string why;
  mq_ = LoadMqttLibrary(why);
  if (!mq_) {
    tell("zonbel: MQTT: " + why + "; MQTT stays off");
    return;
  }
  // The first try comes once the program is up, so that a refusal finds the call log there.
  retryTimer_.start(Millis(0), [this] { connect(); });
}

MqttLink::~MqttLink() {
  stopWatching();
  if (!client_) return;
  if (connected_) {
    MqttCallbackNotes notes;
    ScopedValue<MqttCallbackNotes*> noting(gNotes, &notes);
    publish(AvailabilityTopic(config_.url.base), "offline", true);
    mq_->mosquitto_disconnect(client_);
    for (int round = 0; round < kMostClosingRounds && !notes.disconnected; ++round)
      if (mq_->mosquitto_loop(client_, 100, 1) != MOSQ_ERR_SUCCESS) break;
  }
  mq_->mosquitto_destroy(client_);
}

bool MqttLink::prepare() {
  const MqttUrl& url = config_.url;
  attemptErrors_.clear();
  client_ = mq_->mosquitto_new(url.clientId.c_str(), true, this);
  if (!client_) {
    lost("the client id cannot be used (" + std::string(std::strerror(errno)) + ")");
    return false;
  }
  mq_->mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  if (!url.user.empty())
    mq_->mosquitto_username_pw_set(client_, url.user.c_str(),
                                   url.password.empty() ? nullptr : url.password.c_str());
  const std::string availability = AvailabilityTopic(url.base);
  mq_->mosquitto_will_set(client_, availability.c_str(), 7, "offline", kQos, true);
  if (!url.tls) return true;
  // The broker's certificate is always checked, against the host name of the URL.
  auto orNull = [](const std::string& path) { return path.empty() ? nullptr : path.c_str(); };
  int result = mq_->mosquitto_tls_set(client_, orNull(config_.caFile),
                                      config_.caFile.empty() ? kSystemCaFolder : nullptr,
                                      orNull(config_.certFile), orNull(config_.keyFile), nullptr);
  if (result == MOSQ_ERR_SUCCESS)
    result = mq_->mosquitto_tls_opts_set(client_, 1, nullptr, nullptr);
  if (result != MOSQ_ERR_SUCCESS) {
    lost("the CA file, client certificate or key cannot be used (" + Why(*mq_, result, errno) +
         ")");
    return false;
  }
  return true;
}

void MqttLink::connect() {
  // A connect given up on whose call has not returned yet: the next try waits for it.
  if (connector_.busy()) {
    retryLater();
    return;
  }
  if (!prepare()) return;
  mosquitto* handed = client_;
  client_ = nullptr;  // the connector's until it hands it back
  const MqttUrl& url = config_.url;
  if (!connector_.start(*mq_, handed, url.host, url.port, kMqttKeepAliveSeconds)) {
    mq_->mosquitto_destroy(handed);
    lost("no thread could be started for the connect");
    return;
  }
  connectTimer_.start(kLongestConnect, [this] {
    connector_.abandon();
    lost("the name server gave no answer for " + config_.url.host + " within " +
         std::to_string(kLongestConnect.count() / 1000) + " s");
  });
}

void MqttLink::handedBack(const MqttConnectResult& answer) {
  client_ = answer.client;
  attemptErrors_ = answer.errors;
  if (answer.result != MOSQ_ERR_SUCCESS) {
    lost(Why(*mq_, answer.result, answer.error, attemptErrors_),
         NoNetwork(answer.result, answer.error));
    return;
  }
  SetCallbacks(*mq_, client_);
  lastIn_ = lastOut_ = loop_.now();
  watchSocket();
  connectTimer_.start(kLongestConnect, [this] { lost("the broker did not answer"); });
}

void MqttLink::watchSocket() {
  int socket = mq_->mosquitto_socket(client_);
  readWatch_ = loop_.watchDescriptor(
      socket, EventLoop::Readiness::Readable, [this] { readable(); }, "MQTT socket readable");
  writeWatch_ = loop_.watchDescriptor(
      socket, EventLoop::Readiness::Writable, [this] { writable(); }, "MQTT socket writable");
  loop_.setWatchEnabled(writeWatch_, mq_->mosquitto_want_write(client_));
}

void MqttLink::stopWatching() {
  if (readWatch_) loop_.removeWatch(readWatch_);
  if (writeWatch_) loop_.removeWatch(writeWatch_);
  readWatch_ = writeWatch_ = 0;
}

void MqttLink::readable() {
  MqttCallbackNotes notes;
  int result;
  {
    ScopedValue<MqttCallbackNotes*> noting(gNotes, &notes);
    result = mq_->mosquitto_loop_read(client_, 1);
  }
  const int error = errno;
  lastIn_ = loop_.now();
  if (notes.connectAnswered) {
    if (notes.connectResult != 0) {
      lost(mq_->mosquitto_connack_string(notes.connectResult));
      return;
    }
    connectedNow();
  }
  for (int messageId : notes.sent) sent(messageId);
  for (const MqttCallbackNotes::Message& message : notes.messages)
    if (message.topic == CommandTopic(config_.url.base)) command(message.payload, message.retained);
  if (result == MOSQ_ERR_ERRNO) errno = error;
  afterTurn(result, notes);
}

void MqttLink::writable() {
  MqttCallbackNotes notes;
  int result;
  {
    ScopedValue<MqttCallbackNotes*> noting(gNotes, &notes);
    result = mq_->mosquitto_loop_write(client_, 1);
  }
  lastOut_ = loop_.now();
  afterTurn(result, notes);
}

void MqttLink::keepAlive() {
  if (!client_) return;
  MqttCallbackNotes notes;
  int result;
  {
    ScopedValue<MqttCallbackNotes*> noting(gNotes, &notes);
    result = mq_->mosquitto_loop_misc(client_);
  }
  // Due, it sent a PINGREQ and counts both ways from now, giving the broker a keep-alive's
  // time to answer; no answer by then and the next call ends the connection.
  lastIn_ = lastOut_ = loop_.now();
  afterTurn(result, notes);
}

void MqttLink::afterTurn(int result, const MqttCallbackNotes& notes) {
  if (!client_) return;  // lost already
  const int error = errno;
  if (!notes.errors.empty()) attemptErrors_ += (attemptErrors_.empty() ? "" : "; ") + notes.errors;
  if (result == MOSQ_ERR_SUCCESS && notes.disconnected) result = MOSQ_ERR_CONN_LOST;
  if (result != MOSQ_ERR_SUCCESS) {
    // A failed TLS handshake may be logged in one turn and seen as an error in the next.
    lost(Why(*mq_, result, error, attemptErrors_), NoNetwork(result, error));
    return;
  }
  loop_.setWatchEnabled(writeWatch_, mq_->mosquitto_want_write(client_));
  if (connected_) scheduleKeepAlive();
  if (onTraffic) onTraffic();
}

// No timer ticks while idle: the loop wakes for libmosquitto only when the keep-alive's PINGREQ
// (or the check for its answer) is due, counted from the last packet either way. QoS 1
// messages are not resent within a connection (libmosquitto resends them on reconnecting;
// the kept events are sent again by the link on each new connection).
void MqttLink::scheduleKeepAlive() {
  const Millis now = loop_.now();
  Millis due =
      std::min(lastIn_, lastOut_) + Millis(kMqttKeepAliveSeconds * 1000) + kKeepAliveMargin;
  if (due <= now) due = now + kKeepAliveMargin;
  keepAliveTimer_.start(due - now, [this] { keepAlive(); });
}

void MqttLink::connectedNow() {
  connectTimer_.stop();
  connected_ = true;
  retryPause_ = kFirstRetry;
  if (inOutage_) tell("zonbel: MQTT broker " + config_.url.shown() + " reached again");
  inOutage_ = false;
  tlsTold_ = false;
  const std::string& base = config_.url.base;
  publish(AvailabilityTopic(base), "online", true);
  for (const MqttMessage& message : DiscoveryMessages(base, version_, config_.commands))
    publish(message.topic, message.payload, message.retained);
  for (const auto& [topic, payload] : states_) publish(topic, payload, true);
  if (config_.commands) {
    mq_->mosquitto_subscribe(client_, nullptr, CommandTopic(base).c_str(), kQos);
    lastOut_ = loop_.now();
  }
  sendKept();
}

void MqttLink::lost(const std::string& why, bool noNetwork) {
  connected_ = false;
  stopWatching();
  keepAliveTimer_.stop();
  connectTimer_.stop();
  if (client_) mq_->mosquitto_destroy(client_);
  client_ = nullptr;
  for (Kept& event : kept_) event.messageId = -1;  // sent again on the next connection
  const std::string broker = "zonbel: MQTT broker " + config_.url.shown() + " unreachable";
  const std::string kept =
      "; trying again, events kept meanwhile (at most " + std::to_string(kMostKeptEvents) + ")";
  const bool tls = why.find("TLS") != std::string::npos;
  if (!inOutage_) {
    inOutage_ = true;
    tlsTold_ = tls;
    if (noNetwork)
      sayOnce("MQTT Broker Unreachable", broker + ": the service has no network (" + why +
                                             "); the drop-in " + kNetworkDropIn +
                                             " opens it (see the README)" + kept);
    else
      sayOnce("MQTT Broker Unreachable", broker + " (" + why + ")" + kept);
  } else if (tls && !tlsTold_) {
    // The outage began otherwise (the broker down); a refused certificate is told all the same.
    tlsTold_ = true;
    tell(broker + " (" + why + ")" + kept);
  }
  retryLater();
}

void MqttLink::retryLater() {
  retryTimer_.start(retryPause_, [this] { connect(); });
  retryPause_ = std::min(retryPause_ * 2, kLongestRetry);
}

void MqttLink::tell(const std::string& text) {
  if (out_.standardError) out_.standardError(text);
}

void MqttLink::sayOnce(const std::string& logMessage, const std::string& text) {
  tell(text);
  if (out_.logQuietly) out_.logQuietly(logMessage);
}

void MqttLink::command(const std::string& received, bool retained) {
  std::string payload = received;
  if (payload.ends_with('\n')) payload.pop_back();
  if (payload.ends_with('\r')) payload.pop_back();
  // A retained command would page again at every connection: only a press counts.
  if (!retained && payload == kTestPageCommand) {
    if (onCommand) onCommand(MqttCommand::TestPage);
  } else if (!retained && payload == kAbortCommand) {
    if (onCommand) onCommand(MqttCommand::Abort);
  } else if (!strangeCommandTold_) {
    strangeCommandTold_ = true;
    tell("zonbel: MQTT: a message on " + CommandTopic(config_.url.base) +
         " ignored: only test-page and abort are taken, and not retained (told once)");
  }
}

void MqttLink::publish(const std::string& topic, const std::string& payload, bool retained,
                       int* messageId) {
  mq_->mosquitto_publish(client_, messageId, topic.c_str(), static_cast<int>(payload.size()),
                         payload.data(), kQos, retained);
  lastOut_ = loop_.now();
}

void MqttLink::sendKept() {
  for (Kept& event : kept_)
    if (event.messageId < 0)
      publish(EventTopic(config_.url.base), event.json, false, &event.messageId);
}

void MqttLink::sent(int messageId) {
  auto found = std::find_if(kept_.begin(), kept_.end(),
                            [&](const Kept& event) { return event.messageId == messageId; });
  if (found != kept_.end()) kept_.erase(found);
}

void MqttLink::publishEvent(const NotifyEvent& event) {
  if (!mq_) return;  // MQTT off
  kept_.push_back({EventJson(event)});
  if (kept_.size() > kMostKeptEvents) {
    kept_.pop_front();
    if (!droppedTold_) {
      droppedTold_ = true;
      sayOnce("MQTT Events Dropped", "zonbel: MQTT broker " + config_.url.shown() + ": more than " +
                                         std::to_string(kMostKeptEvents) +
                                         " events waiting, the oldest dropped (told once)");
    }
  }
  if (!connected_) return;
  sendKept();
  afterTurn(MOSQ_ERR_SUCCESS, {});
}

void MqttLink::publishState(const std::string& topic, const std::string& payload) {
  auto [at, added] = states_.try_emplace(topic, payload);
  if (!added) {
    if (at->second == payload) return;
    at->second = payload;
  }
  if (!connected_) return;
  publish(topic, payload, true);
  afterTurn(MOSQ_ERR_SUCCESS, {});
}

void MqttLink::publishStatus(const std::string& text) {
  publishState(StatusTopic(config_.url.base), Trimmed(text));
}

void MqttLink::publishCaller(const CallerId& caller, const std::string& name,
                             const std::string& isoTime) {
  publishState(CallerTopic(config_.url.base), CallerJson(caller, name, isoTime));
}

void MqttLink::publishRinging(bool ringing) {
  publishState(RingingTopic(config_.url.base), ringing ? "ON" : "OFF");
}

void MqttLink::publishProblem(bool problem) {
  publishState(ProblemTopic(config_.url.base), problem ? "ON" : "OFF");
}

void MqttLink::publishPageDue(const std::optional<std::string>& isoTime) {
  publishState(PageDueTopic(config_.url.base), isoTime.value_or("None"));
}

}  // namespace zonbel
