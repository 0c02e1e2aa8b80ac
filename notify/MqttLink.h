#pragma once
// The program's MQTT connection (--mqtt): availability, the status line, one JSON object per
// event, the last caller, ringing, a modem problem, the page due, the Home Assistant
// discovery, and (opt-in) two commands. libmosquitto does the protocol; its socket is watched
// through the event loop and it is woken only when something is due (the keep-alive), so
// everything happens on the one thread, between the watch's own events. The one blocking call,
// the connect with its name lookup, runs on a thread of its own (MqttConnector). The watch
// never waits on the broker: a broker that is down or goes away is tried again with a growing
// pause (1 s up to a minute), told once per outage, and the events meanwhile are kept in
// order (at most kMostKeptEvents; older ones go first, told once) until the broker has them.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "comm/CallerId.h"
#include "components/EventLoop.h"
#include "components/OneShotTimer.h"
#include "notify/MqttConnector.h"
#include "notify/MqttUrl.h"
#include "notify/NotifyEvent.h"

struct mosquitto;

namespace zonbel {

struct MqttCallbackNotes;
struct MqttLibrary;

inline constexpr std::size_t kMostKeptEvents = 100;
inline constexpr Millis kFirstRetry{1000};
inline constexpr Millis kLongestRetry{60000};
inline constexpr int kMqttKeepAliveSeconds = 60;
// A name server that has not answered by then is given up on (its late answer dropped).
inline constexpr Millis kLongestConnect{30000};

struct MqttConfig {
  MqttUrl url;
  std::string caFile;     // --mqtt-ca, MqttCa=: a CA of one's own; empty: the system's
  std::string certFile;   // --mqtt-cert, MqttCert=: a client certificate; empty: none
  std::string keyFile;    // --mqtt-key, MqttKey=
  bool commands = false;  // --mqtt-commands, MqttCommands=yes
};

struct MqttOutputs {
  std::function<void(const std::string& text)> standardError;
  std::function<void(const std::string& message)> logQuietly;  // the call log
};

// What the two buttons ask for ("test-page", "abort" on <base>/command).
enum class MqttCommand { TestPage, Abort };

class MqttLink {
 public:
  MqttLink(EventLoop& loop, MqttConfig config, std::string version, MqttOutputs outputs);
  // Says "offline" and disconnects, waiting for the broker at most a second.
  ~MqttLink();
  MqttLink(const MqttLink&) = delete;
  MqttLink& operator=(const MqttLink&) = delete;

  void publishEvent(const NotifyEvent& event);
  // The status line's text (leading and trailing blanks dropped); an unchanged one is skipped.
  void publishStatus(const std::string& text);
  // <base>/caller: {"number","name","time","withheld"}; number null and withheld
  // "private"/"out-of-area" when withheld, else withheld null; name null when none.
  void publishCaller(const CallerId& caller, const std::string& name, const std::string& isoTime);
  void publishRinging(bool ringing);                               // <base>/ringing: ON / OFF
  void publishProblem(bool problem);                               // <base>/problem: ON / OFF
  void publishPageDue(const std::optional<std::string>& isoTime);  // <base>/page_due, "None"
  // A button pressed (with `commands` only).
  std::function<void(MqttCommand command)> onCommand;

  bool connected() const { return connected_; }
  std::size_t kept() const { return kept_.size(); }
  // After each turn of the socket's traffic, for those who wait on it (the tests).
  std::function<void()> onTraffic;

 private:
  struct Kept {
    std::string json;
    int messageId = -1;  // -1: not sent on this connection yet
  };
  void connect();
  bool prepare();
  void handedBack(const MqttConnectResult& answer);
  void connectedNow();
  void lost(const std::string& why, bool noNetwork = false);
  void retryLater();
  void watchSocket();
  void stopWatching();
  void readable();
  void writable();
  void keepAlive();
  void afterTurn(int result, const MqttCallbackNotes& notes);
  void scheduleKeepAlive();
  void command(const std::string& payload, bool retained);
  void sendKept();
  void sent(int messageId);
  void publish(const std::string& topic, const std::string& payload, bool retained,
               int* messageId = nullptr);
  void publishState(const std::string& topic, const std::string& payload);
  void sayOnce(const std::string& logMessage, const std::string& text);
  void tell(const std::string& text);

  EventLoop& loop_;
  MqttConfig config_;
  std::string version_;
  MqttOutputs out_;
  const MqttLibrary* mq_ = nullptr;  // null: libmosquitto could not be loaded, MQTT off
  mosquitto* client_ = nullptr;
  bool connected_ = false;
  bool inOutage_ = false;
  bool tlsTold_ = false;
  bool droppedTold_ = false;
  bool strangeCommandTold_ = false;
  Millis retryPause_ = kFirstRetry;
  Millis lastIn_{0};
  Millis lastOut_{0};
  OneShotTimer retryTimer_{loop_, "MQTT retry"};
  OneShotTimer keepAliveTimer_{loop_, "MQTT keep-alive"};
  OneShotTimer connectTimer_{loop_, "MQTT connect limit"};
  EventLoop::WatchId readWatch_ = 0;
  EventLoop::WatchId writeWatch_ = 0;
  std::string attemptErrors_;  // what libmosquitto logged as errors on this connection
  std::deque<Kept> kept_;
  std::map<std::string, std::string> states_;  // retained topics: the last payload of each
  MqttConnector connector_{loop_, [this](const MqttConnectResult& answer) { handedBack(answer); }};
};

}  // namespace zonbel
