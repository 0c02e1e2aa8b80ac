#pragma once
// The headless program: no windows and no display. Without a whole ZONBEL.CFG to read it says
// so and ends with EX_CONFIG (78); otherwise it starts watching at once as OK does, writes the
// call log to standard output and every message to standard error (with syslog priorities
// when they are the journal), tries an unopenable port again every 30 seconds and never ends
// by itself. SIGTERM and SIGINT end it as Exit does; SIGHUP reads the settings again. A
// service manager that listens (NOTIFY_SOCKET) hears of readiness, the status line, reloads
// and the watchdog's beat.
#include "cli/CommandLine.h"
#include "components/EventLoop.h"

namespace zonbel {

// Runs on `loop` (made by the caller, with what its serial line needs) until the program ends.
int RunHeadless(EventLoop& loop, const ProgramOptions& options);

}  // namespace zonbel
