/*
 * Fans each event out: `tell` turns it into one NotifyEvent, hands that to the broker, the event
 * program and the history, then updates the caller, ringing and page-due state drawn from it.
 * Status text takes its own path through the pace, and both paths end in `pageDueNow`. Troubles of
 * the broker, program and history come back in through `trouble` as ordinary events, and checks on
 * the kind keep program and history troubles from returning to where they arose. Outputs may be
 * absent, and without an attached window events still go out, with a log line made here and port
 * 0.
 */
#include "app/EventFeed.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "calllog/LogLine.h"
#include "notify/EventEnvironment.h"
#include "notify/IsoTime.h"
#include "notify/SecretEnvironment.h"

namespace zonbel {

namespace {

// The same broker, reached the same way: the link stays up through a reload.
bool SameBroker(const OptInSettings& a, const OptInSettings& b) {
  // New certificates or a changed commands switch make a new link as well, even when the URL is
  // the same.
  return a.mqtt == b.mqtt && a.mqttCa == b.mqttCa && a.mqttCert == b.mqttCert &&
         a.mqttKey == b.mqttKey && a.mqttCommands == b.mqttCommands;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The program's own troubles go to the log and the broker, never to the event program: its
// own troubles would feed themselves.
bool IsTrouble(EventKind kind) {
  return kind == EventKind::EventProgramTrouble || kind == EventKind::MqttTrouble ||
         kind == EventKind::HistoryTrouble;
}

}  // namespace

EventFeed::EventFeed(EventLoop& loop, const OptInSettings& settings, EventFeedOutputs outputs)
    : loop_(loop), out_(std::move(outputs)), settings_(settings), types_(settings.onEventTypes) {
  if (!types_.unknown().empty())
    standardError("zonbel: --on-event-types (OnEventTypes) names no such event: " +
                  Joined(types_.unknown()) + "; the events are " + Joined(AllEventIds()));
  // In this order, a broker's password has left the environment before startProgram reads
  // `environ`.
  if (!settings.mqtt.empty()) startMqtt(settings);
  if (!settings.onEvent.empty()) startProgram(settings.onEvent);
}

EventFeed::~EventFeed() = default;

void EventFeed::reconfigure(const OptInSettings& settings) {
  if (settings.onEventTypes != settings_.onEventTypes) {
    types_ = EventTypeFilter(settings.onEventTypes);
    if (!types_.unknown().empty())
      standardError("zonbel: --on-event-types (OnEventTypes) names no such event: " +
                    Joined(types_.unknown()) + "; the events are " + Joined(AllEventIds()));
  }
  if (!SameBroker(settings, settings_)) {
    // The old link ends before the new one is made, so mqtt_ is null and stays so when startMqtt
    // gives up on a bad URL.
    mqtt_.reset();
    if (!settings.mqtt.empty()) startMqtt(settings);
  }
  if (settings.onEvent != settings_.onEvent) {
    // The move leaves program_ null, so an empty OnEvent starts nothing more; it also destroys a
    // program retired by an earlier change.
    retired_ = std::move(program_);
    if (!settings.onEvent.empty()) startProgram(settings.onEvent);
  }
  // Stored last, because the comparisons above need the settings in force until now.
  settings_ = settings;
}

void EventFeed::startProgram(const std::string& program) {
  EventProgramOutputs programOutputs{[this](const EventTroubleReport& r) {
                                       standardError(r.detail);
                                       trouble(EventKind::EventProgramTrouble, r.logMessage);
                                     },
                                     [this](const std::string& text) { standardError(text); }};
  program_ = std::make_unique<EventProgram>(loop_, program, std::move(programOutputs),
                                            KeptEnvironment(environ));
}

void EventFeed::startMqtt(const OptInSettings& settings) {
  const std::string& url = settings.mqtt;
  // Taken out of the environment at the first reading and kept for the run's later ones.
  static const std::optional<std::string> environmentPassword =
      TakeSecretFromEnvironment("ZONBEL_MQTT_PASSWORD");
  MqttUrlParse parsed =
      ParseMqttUrl(url, environmentPassword ? environmentPassword->c_str() : nullptr);
  if (!parsed.url) {
    // The text as given may hold the password: the error names the option only.
    standardError("zonbel: --mqtt (Mqtt): " + parsed.error + "; MQTT stays off");
    return;
  }
  MqttConfig config{*parsed.url, settings.mqttCa, settings.mqttCert, settings.mqttKey,
                    settings.mqttCommands};
  mqtt_ = std::make_unique<MqttLink>(
      loop_, std::move(config), ZONBEL_VERSION,
      MqttOutputs{[this](const std::string& text) { standardError(text); },
                  [this](const std::string& m) { trouble(EventKind::MqttTrouble, m); }});
  // A command that is not TestPage becomes Abort; remoteCommand drops either one while no window
  // is attached.
  mqtt_->onCommand = [this](MqttCommand command) {
    remoteCommand(command == MqttCommand::TestPage ? RemoteCommand::TestPage
                                                   : RemoteCommand::Abort);
  };
}

void EventFeed::openHistory(const std::string& path) {
  // The open history closes first, so the same path is not held open twice; a trouble reported
  // while Open runs finds history_ null.
  history_.reset();
  if (path.empty()) return;
  history_ = CallHistory::Open(path, CallHistoryOutputs{[this](const std::string& text) {
                                 standardError(text);
                                 historyTrouble("Call History Trouble");
                               }});
}

void EventFeed::attach(FeedWindow window) { window_ = std::move(window); }

// Needed before the window's watch is destroyed: `watch` is a plain pointer that later troubles
// and status texts would follow.
void EventFeed::detach() { window_ = {}; }

void EventFeed::setStatusHook(std::function<void(const std::string& text)> status) {
  out_.status = std::move(status);
}

void EventFeed::setHistoryHook(std::function<void(const NotifyEvent& event)> history) {
  out_.history = std::move(history);
}

void EventFeed::setHomeStateHooks(HomeStateHooks home) { out_.home = std::move(home); }

void EventFeed::tell(const WatchEvent& event) {
  // For every kind but a ring this also writes the call log, so it must run exactly once per
  // event.
  NotifyEvent told = notifyEventOf(event);
  if (mqtt_) mqtt_->publishEvent(told);
  if (!IsTrouble(event.kind) && program_ && types_.passes(told.id)) program_->run(told);
  // The history's own trouble is not written to it: it would feed itself.
  if (event.kind != EventKind::HistoryTrouble) {
    if (history_) history_->eventHappened(told);
    if (out_.history) out_.history(told);
  }
  homeStateAfter(event);
}

NotifyEvent EventFeed::notifyEventOf(const WatchEvent& event) {
  // A ring has no line of its own: the one it would have.
  std::string line = event.kind != EventKind::Ring && window_.log
                         ? window_.log(event.text)
                         : LogLine(loop_.localTime(), event.text);
  return {event.text,
          std::move(line),
          event.caller.text(),
          EventId(event.kind),
          event.caller.number,
          event.caller.name,
          event.rings,
          IsoTime(loop_.localTime()),
          window_.comPort ? window_.comPort() : 0,
          event.caller.withheld};
}

void EventFeed::trouble(EventKind kind, const std::string& message) {
  tell(window_.watch ? window_.watch->eventOf(kind, message) : WatchEvent{kind, message});
}

void EventFeed::historyTrouble(const std::string& message) {
  trouble(EventKind::HistoryTrouble, message);
}

void EventFeed::remoteCommand(RemoteCommand command) {
  if (window_.command) window_.command(command);
}

void EventFeed::statusShown(const std::string& text) {
  if (pace_.passes(text, loop_.now())) {
    if (mqtt_) mqtt_->publishStatus(text);
    if (out_.status) out_.status(text);
  }
  // Checked even for a text the pace holds back, since a countdown may have begun, moved or ended
  // meanwhile.
  pageDueNow();
}

void EventFeed::statusAtStart(const std::string& text) {
  // The pace is asked first, so it sees the starting text even when there is no broker.
  if (pace_.passes(text, loop_.now()) && mqtt_) mqtt_->publishStatus(text);
}

void EventFeed::homeStateAfter(const WatchEvent& event) {
  if (event.kind == EventKind::Caller) {
    const std::string at = IsoTime(loop_.localTime());
    if (mqtt_) mqtt_->publishCaller(event.caller, event.caller.name, at);
    if (out_.home.caller) out_.home.caller(event.caller, event.caller.name, at);
  }
  // Only the first ring of a burst is told: the second and third find ringing_ set until
  // ringsEnded clears it.
  if (event.kind == EventKind::Ring && !ringing_) {
    ringing_ = true;
    if (mqtt_) mqtt_->publishRinging(true);
    if (out_.home.ringing) out_.home.ringing(true);
  }
  pageDueNow();
}

void EventFeed::ringsEnded() {
  if (!ringing_) return;
  ringing_ = false;
  if (mqtt_) mqtt_->publishRinging(false);
  if (out_.home.ringing) out_.home.ringing(false);
}

void EventFeed::troubleChanged(bool inTrouble) {
  if (mqtt_) mqtt_->publishProblem(inTrouble);
  if (out_.home.problem) out_.home.problem(inTrouble);
}

void EventFeed::pageDueNow() {
  std::optional<std::string> due;
  if (std::optional<Millis> at = window_.watch ? window_.watch->pageDueAt() : std::nullopt) {
    // The loop's clock counts from an unknown start: the local time now, plus what is left.
    auto left = (*at - loop_.now() + Millis(500)) / std::chrono::seconds(1);
    // `left` is in whole seconds, rounded to the nearest: 59,600 ms to go gives 60,100 / 1,000 =
    // 60, and 59,400 ms gives 59.
    std::tm local = loop_.localTime();
    const long offset = local.tm_gmtoff;  // the zone now: a countdown lasts minutes
    // timegm reads the local fields as if they were UTC, so the sum carries over without any zone
    // rule: 23:59:30 plus 45 seconds becomes 00:00:15 on the next day. gmtime_r zeroes the offset,
    // hence the saved copy.
    std::time_t fields = timegm(&local) + static_cast<std::time_t>(left);
    gmtime_r(&fields, &local);
    local.tm_gmtoff = offset;
    due = IsoTime(local);
  }
  // Told on a change only: the end of a countdown goes out once as none, and later calls find none
  // on both sides.
  if (due == pageDue_) return;
  pageDue_ = due;
  if (mqtt_) mqtt_->publishPageDue(pageDue_);
  if (out_.home.pageDue) out_.home.pageDue(pageDue_);
}

void EventFeed::standardError(const std::string& text) const {
  if (out_.standardError)
    out_.standardError(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace zonbel
