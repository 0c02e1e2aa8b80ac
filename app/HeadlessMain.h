#pragma once
// The headless program: no windows and no display (Qt's core application only, so no X or
// Wayland connection is ever made). Without a ZONBEL.CFG to read it says so and ends with
// EX_CONFIG (78); otherwise it starts watching at once as OK does, writes the call log to
// standard output and every message to standard error (with syslog priorities when they are
// the journal), tries an unopenable port again every 30 seconds and never ends by itself.
// SIGTERM and SIGINT end it as Exit does; SIGHUP reads the settings again. A service manager
// that listens (NOTIFY_SOCKET) hears of readiness, the status line and the watchdog's beat.
#include "cli/CommandLine.h"

namespace zonbel {

int RunHeadless(int argc, char** argv, const ProgramOptions& options);

}  // namespace zonbel
