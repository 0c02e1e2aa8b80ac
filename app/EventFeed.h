#pragma once
// The one fan-out of what happens: each event the watch or the window reports goes to the call
// log, the MQTT broker (--mqtt: every event, the program's own troubles too), the user's event
// program (--on-event, limited to the kinds --on-event-types names), and the call history, in
// that order; each status-line change goes to MQTT and to the service manager's status, a
// running countdown at most once a minute. The run owns it (not the window): it outlives a
// reload, and `reconfigure` keeps what the new settings did not change.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/OptInSettings.h"
#include "app/StatusPace.h"
#include "comm/CallerId.h"
#include "components/EventLoop.h"
#include "notify/CallHistory.h"
#include "notify/EventKinds.h"
#include "notify/EventProgram.h"
#include "notify/MqttLink.h"
#include "notify/NotifyEvent.h"
#include "paging/LineWatch.h"
#include "paging/WatchEvent.h"

namespace zonbel {

// A command that came from outside the window (over MQTT), for the window's Test and Abort
// Countdown.
enum class RemoteCommand { TestPage, Abort };

// The home's view of the line, derived from the events and the watch (the MQTT entities).
struct HomeStateHooks {
  // The last caller, at each caller report: the shown name is the callers list's when it
  // gives one.
  std::function<void(const CallerId& caller, const std::string& name, const std::string& isoTime)>
      caller;
  std::function<void(bool ringing)> ringing;  // on at a ring, off when the burst ends
  std::function<void(bool problem)> problem;  // on while the modem is lost or the port fails
  // When the countdown ends (ISO 8601) while one runs; none otherwise.
  std::function<void(const std::optional<std::string>& isoTime)> pageDue;
};

struct EventFeedOutputs {
  // One line on standard error; none: the process's standard error.
  std::function<void(const std::string& text)> standardError = nullptr;
  // The status line's text as it goes out (the service manager's STATUS=).
  std::function<void(const std::string& text)> status = nullptr;
  // The call history: every event, as MQTT gets it.
  std::function<void(const NotifyEvent& event)> history = nullptr;
  HomeStateHooks home = {};
};

// What the feed needs of the window that runs now.
struct FeedWindow {
  // Adds the line for `message` to the call log and returns it.
  std::function<std::string(const std::string& message)> log;
  std::function<int()> comPort;  // the COM port of the settings, for the events' port
  const LineWatch* watch = nullptr;
  std::function<void(RemoteCommand command)> command;
};

class EventFeed {
 public:
  // Of the settings, the event program (none when empty), the ids that start it (all when
  // empty) and the MQTT broker (none when empty).
  EventFeed(EventLoop& loop, const OptInSettings& settings, EventFeedOutputs outputs = {});
  ~EventFeed();
  EventFeed(const EventFeed&) = delete;
  EventFeed& operator=(const EventFeed&) = delete;

  // The settings read again: the broker link stays when its URL did not change, the event
  // program and its runs when OnEvent did not; what changed takes effect for the next event.
  void reconfigure(const OptInSettings& settings);
  // The window whose log, port and watch the events belong to; until it is detached.
  void attach(FeedWindow window);
  void detach();

  void tell(const WatchEvent& event);
  // The status line's text as shown now.
  void statusShown(const std::string& text);
  // The status line as a window starts: the broker's retained status holds it from the start;
  // the service manager hears the changes only (a service watches at once).
  void statusAtStart(const std::string& text);
  void ringsEnded();
  void troubleChanged(bool inTrouble);
  // A command from outside: handed to the window, which logs it with its source.
  void remoteCommand(RemoteCommand command);
  // The call history could not be opened or written: the log and MQTT say so.
  void historyTrouble(const std::string& message);

  // Keeps the call history in `path` (none when empty), fed every event as MQTT is.
  void openHistory(const std::string& path);
  void setStatusHook(std::function<void(const std::string& text)> status);
  void setHistoryHook(std::function<void(const NotifyEvent& event)> history);
  void setHomeStateHooks(HomeStateHooks home);

  EventProgram* program() { return program_.get(); }
  MqttLink* mqtt() { return mqtt_.get(); }

 private:
  NotifyEvent notifyEventOf(const WatchEvent& event);
  void trouble(EventKind kind, const std::string& message);
  void startProgram(const std::string& program);
  void startMqtt(const OptInSettings& settings);
  void homeStateAfter(const WatchEvent& event);
  void pageDueNow();
  void standardError(const std::string& text) const;

  EventLoop& loop_;
  EventFeedOutputs out_;
  OptInSettings settings_;
  EventTypeFilter types_;
  std::unique_ptr<EventProgram> program_;
  // The program OnEvent named before a reload changed it: its runs and waiting events go on.
  std::unique_ptr<EventProgram> retired_;
  std::unique_ptr<MqttLink> mqtt_;
  std::unique_ptr<CallHistory> history_;
  FeedWindow window_;
  StatusPace pace_;
  bool ringing_ = false;
  std::optional<std::string> pageDue_;
};

}  // namespace zonbel
