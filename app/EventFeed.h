#pragma once
// What a call-log line (or a ring) sets going beyond the log: the user's event program
// (--on-event, limited to the kinds --on-event-types names), the MQTT broker (--mqtt: every
// event, the program's own troubles too, and the status line) and who the call now being
// handled came from. The caller is known from the modem's caller-ID report until the line
// watch says the call is over.
#include <functional>
#include <memory>
#include <string>

#include "app/OptInSettings.h"
#include "comm/CallerId.h"
#include "components/EventLoop.h"
#include "notify/EventKinds.h"
#include "notify/EventProgram.h"
#include "notify/MqttLink.h"
#include "notify/NotifyEvent.h"

namespace zonbel {

struct EventFeedOutputs {
  // Adds a line to the call log without feeding it back here (the program's own troubles).
  std::function<void(const std::string& message)> logQuietly;
  // One line on standard error.
  std::function<void(const std::string& text)> standardError;
  // The COM port of the settings, for the events' port.
  std::function<int()> comPort;
};

class EventFeed {
 public:
  // Of the settings, the event program (none when empty), the ids that start it (all when
  // empty) and the MQTT broker (none when empty).
  EventFeed(EventLoop& loop, const OptInSettings& settings, EventFeedOutputs outputs);
  ~EventFeed();
  EventFeed(const EventFeed&) = delete;
  EventFeed& operator=(const EventFeed&) = delete;

  void lineAdded(const std::string& message, const std::string& line);
  // A ring of the call; `rings` counts this call's rings so far. No log line goes with it.
  void ringDetected(int rings);
  // The log message for a caller the modem reported: "Caller 2220002222 Modem B".
  std::string callerReported(const CallerId& id);
  void callOver();
  // The status line's text as shown now.
  void statusShown(const std::string& text);

  std::string caller() const { return caller_.text(); }
  EventProgram* program() { return program_.get(); }
  MqttLink* mqtt() { return mqtt_.get(); }

 private:
  NotifyEvent eventOf(const std::string& id, const std::string& text,
                      const std::string& line) const;
  void tell(const NotifyEvent& event);
  void logQuietly(const std::string& message);
  void startMqtt(const std::string& url);

  EventLoop& loop_;
  EventFeedOutputs out_;
  EventTypeFilter types_;
  std::unique_ptr<EventProgram> program_;
  std::unique_ptr<MqttLink> mqtt_;
  CallerId caller_;
  int rings_ = 0;
};

}  // namespace zonbel
