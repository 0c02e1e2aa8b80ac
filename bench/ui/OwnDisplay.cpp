/*
 * The constructor settles the display once and leaves the outcome in two members: the entries for
 * the children's environment and a description for the report. When it starts an Xvfb, server_
 * holds that process for as long as the object lives.
 */
#include "bench/ui/OwnDisplay.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace zonbel::bench {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// Xvfb writes its display number to -displayfd once it takes connections.
std::string StartedXvfb(std::unique_ptr<ChildProcess>& server) {
  int ready[2];
  if (::pipe(ready) != 0) return {};
  server = std::make_unique<ChildProcess>(
      std::vector<std::string>{kXvfb, "-displayfd", std::to_string(ready[1]), "-screen", "0",
                               "1024x768x24", "-nolisten", "tcp"});
  ::close(ready[1]);
  std::string number;
  // The parent's copy of the write end is closed by now, so an Xvfb that ends early makes read
  // return 0 and the loop stops without waiting out the 10 s, which are counted anew for each
  // byte.
  pollfd said{ready[0], POLLIN, 0};
  char c = 0;
  while (::poll(&said, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ready[0]);
  return number;
}

}  // namespace

OwnDisplay::OwnDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    description_ = std::string("the session's display ") + display;
    return;
  }
  if (::access(kXvfb, X_OK) == 0) {
    // An empty number (no pipe, or nothing written in time) falls through to the offscreen
    // platform.
    const std::string number = StartedXvfb(server_);
    if (!number.empty()) {
      environment_ = {"DISPLAY=:" + number, "QT_QPA_PLATFORM"};
      description_ = "Xvfb :" + number + " of the bench's own";
      return;
    }
  }
  environment_ = {"QT_QPA_PLATFORM=offscreen"};
  description_ = "Qt's offscreen platform (no display, no Xvfb)";
}

}  // namespace zonbel::bench
