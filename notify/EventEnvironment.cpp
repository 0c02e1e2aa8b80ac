/*
 * Builds environment entries as "NAME=value" strings in two parts: KeptEnvironment filters an
 * inherited environment by name, and EventVariables renders one event. Kept turns away each name
 * in kEventNames, so an inherited ZONBEL_RINGS cannot sit beside the one an event sets. That holds
 * as long as kEventNames and EventVariables name the same variables: a new one must be added to
 * both.
 */
#include "notify/EventEnvironment.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "notify/EventJson.h"

namespace zonbel {

namespace {

constexpr std::string_view kKeptNames[] = {"PATH",           "HOME",
                                           "USER",           "LOGNAME",
                                           "SHELL",          "LANG",
                                           "LANGUAGE",       "TZ",
                                           "TMPDIR",         "XDG_RUNTIME_DIR",
                                           "DISPLAY",        "WAYLAND_DISPLAY",
                                           "XAUTHORITY",     "DBUS_SESSION_BUS_ADDRESS",
                                           "http_proxy",     "https_proxy",
                                           "no_proxy",       "all_proxy",
                                           "HTTP_PROXY",     "HTTPS_PROXY",
                                           "NO_PROXY",       "ALL_PROXY",
                                           "SSL_CERT_FILE",  "SSL_CERT_DIR",
                                           "CURL_CA_BUNDLE", "CREDENTIALS_DIRECTORY"};

constexpr std::string_view kEventNames[] = {
    "ZONBEL_EVENT",         "ZONBEL_CALLER",      "ZONBEL_EVENT_ID",
    "ZONBEL_CALLER_NUMBER", "ZONBEL_CALLER_NAME", "ZONBEL_RINGS",
    "ZONBEL_TIME",          "ZONBEL_PORT",        "ZONBEL_EVENT_JSON"};

// Names match whole and by case, which is why the proxy names are listed in both spellings; the
// LC_ and ZONBEL_ families go by prefix. ZONBEL_WEBHOOK_URL is kept, ZONBEL_PORT is not.
bool Kept(std::string_view name) {
  if (name.starts_with("LC_")) return true;
  if (name.starts_with("ZONBEL_"))
    return name != "ZONBEL_MQTT_PASSWORD" && !IsEventVariable(std::string(name));
  return std::ranges::find(kKeptNames, name) != std::end(kKeptNames);
}

}  // namespace

bool IsEventVariable(const std::string& name) {
  return std::ranges::find(kEventNames, name) != std::end(kEventNames);
}

std::vector<std::string> KeptEnvironment(const char* const* variables) {
  std::vector<std::string> kept;
  bool hasPath = false;
  // A null `variables` counts as an empty environment and still yields the PATH entry below.
  for (const char* const* at = variables; at && *at; ++at) {
    std::string_view variable(*at);
    std::string_view name = variable.substr(0, variable.find('='));
    // Without a '=' the name is as long as the entry, which is then skipped. "PATH=" has a name of
    // 4 in 5 characters, so it is kept and counts as a PATH though its value is empty.
    if (name.size() == variable.size() || !Kept(name)) continue;
    hasPath = hasPath || name == "PATH";
    kept.emplace_back(variable);
  }
  // A service may start with none; the examples' curl and logger must still be found.
  if (!hasPath) kept.emplace_back("PATH=/usr/local/bin:/usr/bin:/bin");
  return kept;
}

// Text and caller fields go in as the event holds them; inside the JSON the text and names pass
// through Utf8From1252 first.
std::vector<std::string> EventVariables(const NotifyEvent& event) {
  return {"ZONBEL_EVENT=" + event.text,
          "ZONBEL_CALLER=" + event.caller,
          "ZONBEL_EVENT_ID=" + event.id,
          "ZONBEL_CALLER_NUMBER=" + event.callerNumber,
          "ZONBEL_CALLER_NAME=" + event.callerName,
          "ZONBEL_RINGS=" + std::to_string(event.rings),
          "ZONBEL_TIME=" + event.time,
          "ZONBEL_PORT=" + std::to_string(event.port),
          "ZONBEL_EVENT_JSON=" + EventJson(event)};
}

}  // namespace zonbel
