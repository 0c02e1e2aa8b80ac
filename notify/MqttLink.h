#pragma once
// The program's MQTT connection (--mqtt): availability, the status line, one JSON object per
// event and the Home Assistant discovery. libmosquitto does the protocol; its socket is
// watched on Qt's loop and its keep-alive and the retries run on the event loop's timers, so
// everything happens on the one thread, between the watch's own events. The watch never
// waits on the broker: a broker that is down or goes away is tried again with a growing
// pause (1 s up to a minute), told once per outage, and the events meanwhile are kept in
// order (at most kMostKeptEvents; older ones go first, told once) until the broker has them.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "components/EventLoop.h"
#include "components/OneShotTimer.h"
#include "notify/MqttUrl.h"
#include "notify/NotifyEvent.h"

class QSocketNotifier;
struct mosquitto;

namespace zonbel {

inline constexpr std::size_t kMostKeptEvents = 100;
inline constexpr Millis kFirstRetry{1000};
inline constexpr Millis kLongestRetry{60000};

struct MqttOutputs {
  std::function<void(const std::string& text)> standardError;
  std::function<void(const std::string& message)> logQuietly;  // the call log
};

class MqttLink {
 public:
  MqttLink(EventLoop& loop, MqttUrl url, std::string version, MqttOutputs outputs);
  // Says "offline" and disconnects, waiting for the broker at most a second.
  ~MqttLink();
  MqttLink(const MqttLink&) = delete;
  MqttLink& operator=(const MqttLink&) = delete;

  void publishEvent(const NotifyEvent& event);
  // The status line's text, at each change (the event feed paces a running countdown's).
  void publishStatus(const std::string& text);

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
  void connectedNow();
  void lost(const std::string& why);
  void retryLater();
  void drop();
  void watchSocket();
  void readable();
  void writable();
  void miscTick();
  void afterIo(int result);
  void sendKept();
  void sent(int messageId);
  void publish(const std::string& topic, const std::string& payload, bool retained,
               int* messageId = nullptr);
  void sayOnce(const std::string& logMessage, const std::string& text);

  EventLoop& loop_;
  MqttUrl url_;
  std::string version_;
  MqttOutputs out_;
  mosquitto* client_ = nullptr;
  bool connected_ = false;
  bool inOutage_ = false;
  bool droppedTold_ = false;
  Millis retryPause_ = kFirstRetry;
  OneShotTimer retryTimer_{loop_, "MQTT retry"};
  EventLoop::TimerId miscTimer_ = 0;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  std::deque<Kept> kept_;
  std::string status_;
};

}  // namespace zonbel
