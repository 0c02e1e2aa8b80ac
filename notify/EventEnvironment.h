#pragma once
// The event program's environment: a small fixed part taken once from the program's own
// environment, and the event's ZONBEL_ variables added for each run. Copying the whole
// environment for every event costs more than the start of a small program; what a
// notification script needs is the search path, the home and user, the locale and zone,
// the session (a desktop notification), proxies and certificates (curl), and the user's own
// ZONBEL_ settings (ZONBEL_WEBHOOK_URL, ZONBEL_NTFY_TOPIC...). The MQTT password never
// reaches it.
#include <string>
#include <vector>

#include "notify/NotifyEvent.h"

namespace zonbel {

// "NAME=value" texts from `environ`-style `variables` (null-ended), those worth keeping.
std::vector<std::string> KeptEnvironment(const char* const* variables);

// The event's own variables, "NAME=value".
std::vector<std::string> EventVariables(const NotifyEvent& event);

// The names a run sets itself; the kept part never holds them.
bool IsEventVariable(const std::string& name);

}  // namespace zonbel
