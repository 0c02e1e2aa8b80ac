#include "app/EventFeed.h"

#include <unistd.h>

#include <cstdlib>

#include "calllog/LogLine.h"
#include "notify/EventEnvironment.h"
#include "notify/IsoTime.h"
#include "notify/SecretEnvironment.h"

namespace zonbel {

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

EventFeed::EventFeed(EventLoop& loop, const OptInSettings& settings, EventFeedOutputs outputs)
    : loop_(loop), out_(std::move(outputs)), types_(settings.onEventTypes) {
  if (!types_.unknown().empty() && out_.standardError)
    out_.standardError("zonbel: --on-event-types (OnEventTypes) names no such event: " +
                       Joined(types_.unknown()) + "; the events are " + Joined(AllEventIds()));
  if (!settings.mqtt.empty()) startMqtt(settings.mqtt);
  if (settings.onEvent.empty()) return;
  EventProgramOutputs programOutputs{[this](const EventTroubleReport& r) {
                                       if (out_.standardError) out_.standardError(r.detail);
                                       logQuietly(r.logMessage);
                                     },
                                     out_.standardError};
  program_ = std::make_unique<EventProgram>(loop, settings.onEvent, std::move(programOutputs),
                                            KeptEnvironment(environ));
}

EventFeed::~EventFeed() = default;

void EventFeed::startMqtt(const std::string& url) {
  // Taken out of the environment at the first reading and kept for the run's later ones.
  static const std::optional<std::string> environmentPassword =
      TakeSecretFromEnvironment("ZONBEL_MQTT_PASSWORD");
  MqttUrlParse parsed =
      ParseMqttUrl(url, environmentPassword ? environmentPassword->c_str() : nullptr);
  if (!parsed.url) {
    // The text as given may hold the password: the error names the option only.
    if (out_.standardError)
      out_.standardError("zonbel: --mqtt (Mqtt): " + parsed.error + "; MQTT stays off");
    return;
  }
  mqtt_ = std::make_unique<MqttLink>(
      loop_, MqttConfig{*parsed.url, {}, {}, {}, false}, ZONBEL_VERSION,
      MqttOutputs{out_.standardError, [this](const std::string& m) { logQuietly(m); }});
}

void EventFeed::logQuietly(const std::string& message) {
  if (out_.logQuietly) out_.logQuietly(message);
  // Told to the broker, never to the event program: its own troubles would feed themselves.
  if (mqtt_)
    mqtt_->publishEvent(eventOf(EventIdOf(message), message, LogLine(loop_.localTime(), message)));
}

void EventFeed::statusShown(const std::string& text) {
  if (mqtt_) mqtt_->publishStatus(text);
}

void EventFeed::lineAdded(const std::string& message, const std::string& line) {
  tell(eventOf(EventIdOf(message), message, line));
}

void EventFeed::ringDetected(int rings) {
  rings_ = rings;
  std::string text = std::to_string(rings) + " Ring(s) Detected";
  tell(eventOf(kRingEventId, text, LogLine(loop_.localTime(), text)));
}

std::string EventFeed::callerReported(const CallerId& id) {
  caller_ = id;
  return "Caller " + caller_.text();
}

void EventFeed::callOver() {
  caller_ = {};
  rings_ = 0;
}

NotifyEvent EventFeed::eventOf(const std::string& id, const std::string& text,
                               const std::string& line) const {
  return {text,
          line,
          caller_.text(),
          id,
          caller_.number,
          caller_.name,
          rings_,
          IsoTime(loop_.localTime()),
          out_.comPort ? out_.comPort() : 0};
}

void EventFeed::tell(const NotifyEvent& event) {
  if (mqtt_) mqtt_->publishEvent(event);
  if (program_ && types_.passes(event.id)) program_->run(event);
}

}  // namespace zonbel
