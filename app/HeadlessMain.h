#pragma once
// The headless program: no windows and no display (Qt's core application only, so no X or
// Wayland connection is ever made). It reads ZONBEL.CFG, starts watching at once as OK does,
// writes the call log to standard output and every message to standard error, tries an
// unopenable port again every 30 seconds and never ends by itself; SIGTERM, SIGINT and SIGHUP
// end it as Exit does.
#include "app/CommandLine.h"

namespace zonbel {

int RunHeadless(int argc, char** argv, const ProgramOptions& options);

}  // namespace zonbel
