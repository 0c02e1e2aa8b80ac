/*
 * Runs the broker connection as a cycle: the retry timer calls connect(), which makes a fresh
 * libmosquitto client, and the socket's notifiers and a one-second timer then drive it through
 * readable(), writable() and miscTick(). While libmosquitto runs, gNotes points at a local
 * CallbackNotes, and readable() acts on it once the call has returned. A failure leads to lost(),
 * which destroys the client and starts the retry timer again, so client_ is null between tries.
 * Events stay in kept_ until the broker acknowledges their message ids.
 */
#include "notify/MqttLink.h"

#include <mosquitto.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "components/ScopedValue.h"
#include "notify/EventJson.h"
#include "notify/MqttTopics.h"
#include "notify/SocketWatch.h"

namespace zonbel {

namespace {

constexpr int kKeepAliveSeconds = 60;
constexpr int kQos = 1;
constexpr int kMostClosingRounds = 10;  // of 100 ms: at the end, the broker gets a second

// MOSQ_ERR_ERRNO leaves the reason in errno, so this must be called before anything else changes
// it.
std::string Why(int result) {
  if (result == MOSQ_ERR_ERRNO) return std::strerror(errno);
  return mosquitto_strerror(result);
}

// Strips spaces only, no tabs or newlines: "  Idle " has its first letter at 2 and its last at 5,
// so 4 characters are taken from 2. Text of nothing but spaces gives an empty string.
std::string Trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// libmosquitto's callbacks only note what happened; the link acts once its call has returned.
struct CallbackNotes {
  bool connectAnswered = false;
  int connectResult = 0;
  bool disconnected = false;
  std::vector<int> sent;
};

}  // namespace

// The notes of the call into libmosquitto now running (one thread, one call at a time).
static CallbackNotes* gNotes = nullptr;

MqttLink::MqttLink(EventLoop& loop, MqttUrl url, std::string version, MqttOutputs outputs)
    : loop_(loop), url_(std::move(url)), version_(std::move(version)), out_(std::move(outputs)) {
  // A function's static, so libmosquitto is initialised once per process however many links are
  // made.
  static const int initialised = mosquitto_lib_init();
  (void)initialised;
  // The first try comes once the program is up, so that a refusal finds the call log there.
  retryTimer_.start(Millis(0), [this] { connect(); });
}

MqttLink::~MqttLink() {
  if (miscTimer_) loop_.stopTimer(miscTimer_);
  readNotifier_.reset();
  writeNotifier_.reset();
  if (!client_) return;
  // A clean disconnect makes the broker discard the will, so "offline" has to be published here by
  // hand. Nothing runs the event loop any more, so mosquitto_loop() moves the bytes itself, until
  // the disconnect callback has set the note or 10 rounds of 100 ms have passed.
  if (connected_) {
    CallbackNotes notes;
    ScopedValue<CallbackNotes*> noting(gNotes, &notes);
    publish(AvailabilityTopic(url_.base), "offline", true);
    mosquitto_disconnect(client_);
    for (int round = 0; round < kMostClosingRounds && !notes.disconnected; ++round)
      if (mosquitto_loop(client_, 100, 1) != MOSQ_ERR_SUCCESS) break;
  }
  mosquitto_destroy(client_);
}

void MqttLink::connect() {
  // With a null id and a clean session libmosquitto makes up a random client id, and the broker
  // keeps nothing from one connection to the next; kept_ does that instead.
  client_ = mosquitto_new(nullptr, true, this);
  if (!client_) {
    lost("out of memory");
    return;
  }
  // The options, the login and the will belong to the CONNECT packet, so they are set before
  // mosquitto_connect_async().
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  if (!url_.user.empty())
    mosquitto_username_pw_set(client_, url_.user.c_str(),
                              url_.password.empty() ? nullptr : url_.password.c_str());
  const std::string availability = AvailabilityTopic(url_.base);
  // 7 is the length of "offline". The will is retained, so whoever subscribes after a crash still
  // reads it, until connectedNow() replaces it with "online" on the same topic.
  mosquitto_will_set(client_, availability.c_str(), 7, "offline", kQos, true);
  // The callbacks are plain C function pointers, so the lambdas capture nothing and reach the
  // running call through gNotes. Acting here instead could have lost() destroy the client while
  // libmosquitto is still inside it.
  mosquitto_connect_callback_set(client_, [](mosquitto*, void*, int result) {
    if (!gNotes) return;
    gNotes->connectAnswered = true;
    gNotes->connectResult = result;
  });
  mosquitto_disconnect_callback_set(client_, [](mosquitto*, void*, int) {
    if (gNotes) gNotes->disconnected = true;
  });
  mosquitto_publish_callback_set(client_, [](mosquitto*, void*, int messageId) {
    if (gNotes) gNotes->sent.push_back(messageId);
  });
  int result = mosquitto_connect_async(client_, url_.host.c_str(), url_.port, kKeepAliveSeconds);
  if (result != MOSQ_ERR_SUCCESS) {
    lost(Why(result));
    return;
  }
  watchSocket();
  miscTimer_ = loop_.startTimer(
      Millis(1000), true, [this] { miscTick(); }, "MQTT keep-alive");
}

void MqttLink::watchSocket() {
  int socket = mosquitto_socket(client_);
  readNotifier_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
  writeNotifier_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
  // readable() may end in lost(), which only hands the notifiers over for later deletion; so this
  // one is still there when its handler goes on to onTraffic.
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] {
    loop_.dispatch([this] { readable(); });
    if (onTraffic) onTraffic();
  });
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] {
    loop_.dispatch([this] { writable(); });
    if (onTraffic) onTraffic();
  });
  // A socket is writable nearly all the time, so this notifier is on only while libmosquitto has
  // something to write; otherwise it would fire without pause.
  writeNotifier_->setEnabled(mosquitto_want_write(client_));
}

void MqttLink::readable() {
  CallbackNotes notes;
  int result;
  {
    ScopedValue<CallbackNotes*> noting(gNotes, &notes);
    result = mosquitto_loop_read(client_, 1);
  }
  // The answer to CONNECT comes before any acknowledgement. A refusal ends here, as lost() has
  // already destroyed the client.
  if (notes.connectAnswered) {
    if (notes.connectResult != 0) {
      lost(mosquitto_connack_string(notes.connectResult));
      return;
    }
    connectedNow();
  }
  for (int messageId : notes.sent) sent(messageId);
  // A disconnect noted during a read that itself succeeded still counts as a lost connection.
  if (notes.disconnected && result == MOSQ_ERR_SUCCESS) result = MOSQ_ERR_CONN_LOST;
  afterIo(result);
}

void MqttLink::writable() {
  CallbackNotes notes;
  int result;
  {
    ScopedValue<CallbackNotes*> noting(gNotes, &notes);
    result = mosquitto_loop_write(client_, 1);
  }
  afterIo(result);
}

void MqttLink::miscTick() {
  if (!client_) return;
  CallbackNotes notes;
  int result;
  {
    ScopedValue<CallbackNotes*> noting(gNotes, &notes);
    result = mosquitto_loop_misc(client_);
  }
  afterIo(result);
}

// The common end of each turn of traffic. publishEvent() and publishStatus() call it with success
// just to have the write notifier switched on for what they queued.
void MqttLink::afterIo(int result) {
  if (!client_) return;  // lost already
  if (result != MOSQ_ERR_SUCCESS) {
    lost(Why(result));
    return;
  }
  if (writeNotifier_) writeNotifier_->setEnabled(mosquitto_want_write(client_));
}

// Brings the broker up to date on every new connection: "online" over the retained "offline", the
// discovery, the last status, then the events in their order. Only a connection the broker
// accepted sets the retry pause back to 1 s.
void MqttLink::connectedNow() {
  connected_ = true;
  retryPause_ = kFirstRetry;
  if (inOutage_ && out_.standardError)
    out_.standardError("zonbel: MQTT broker " + url_.shown() + " reached again");
  inOutage_ = false;
  publish(AvailabilityTopic(url_.base), "online", true);
  for (const MqttMessage& message : DiscoveryMessages(url_.base, version_))
    publish(message.topic, message.payload, message.retained);
  if (!status_.empty()) publish(StatusTopic(url_.base), status_, true);
  sendKept();
}

// Also called with no client, when connect() could not make one. The notifiers go before the
// client, since destroying it closes the socket they watch.
void MqttLink::lost(const std::string& why) {
  connected_ = false;
  Release(readNotifier_);
  Release(writeNotifier_);
  if (miscTimer_) loop_.stopTimer(miscTimer_);
  miscTimer_ = 0;
  if (client_) mosquitto_destroy(client_);
  client_ = nullptr;
  // Message ids belong to the client just destroyed. An event that went out but was not
  // acknowledged is sent again, so a receiver may see it twice.
  for (Kept& event : kept_) event.messageId = -1;  // sent again on the next connection
  if (!inOutage_) {
    inOutage_ = true;
    sayOnce("MQTT Broker Unreachable", "zonbel: MQTT broker " + url_.shown() + " unreachable (" +
                                           why +
                                           "); trying again, events kept meanwhile (at most " +
                                           std::to_string(kMostKeptEvents) + ")");
  }
  retryLater();
}

// The pauses run 1, 2, 4, 8, 16, 32 s and then 60 s each, as the doubled 64 is cut to
// kLongestRetry.
void MqttLink::retryLater() {
  retryTimer_.start(retryPause_, [this] { connect(); });
  retryPause_ = std::min(retryPause_ * 2, kLongestRetry);
}

void MqttLink::sayOnce(const std::string& logMessage, const std::string& text) {
  if (out_.standardError) out_.standardError(text);
  if (out_.logQuietly) out_.logQuietly(logMessage);
}

void MqttLink::publish(const std::string& topic, const std::string& payload, bool retained,
                       int* messageId) {
  mosquitto_publish(client_, messageId, topic.c_str(), static_cast<int>(payload.size()),
                    payload.data(), kQos, retained);
}

// publish() writes the id into the entry, so an event already on its way is not sent twice on the
// same connection.
void MqttLink::sendKept() {
  for (Kept& event : kept_)
    if (event.messageId < 0) publish(EventTopic(url_.base), event.json, false, &event.messageId);
}

// Acknowledgements of status, availability and discovery messages arrive here too, and match no
// kept event.
void MqttLink::sent(int messageId) {
  auto found = std::find_if(kept_.begin(), kept_.end(),
                            [&](const Kept& event) { return event.messageId == messageId; });
  if (found != kept_.end()) kept_.erase(found);
}

void MqttLink::publishEvent(const NotifyEvent& event) {
  kept_.push_back({EventJson(event)});
  // The 101st event pushes out the first, even one already sent and still waiting for its
  // acknowledgement.
  if (kept_.size() > kMostKeptEvents) {
    kept_.pop_front();
    if (!droppedTold_) {
      droppedTold_ = true;
      sayOnce("MQTT Events Dropped", "zonbel: MQTT broker " + url_.shown() + ": more than " +
                                         std::to_string(kMostKeptEvents) +
                                         " events waiting, the oldest dropped (told once)");
    }
  }
  if (connected_) sendKept();
  afterIo(MOSQ_ERR_SUCCESS);
}

void MqttLink::publishStatus(const std::string& text) {
  std::string status = Trimmed(text);
  if (status == status_) return;
  // Kept while disconnected too, so that connectedNow() sends the latest text and not each one
  // missed.
  status_ = status;
  if (connected_) publish(StatusTopic(url_.base), status_, true);
  afterIo(MOSQ_ERR_SUCCESS);
}

}  // namespace zonbel
