// A program that writes the call history and is killed while it writes: it writes `calls`
// whole calls, begins one more and says "ready" on standard output, then goes on writing
// calls without end until it is killed.
//   notify_history_driver FILE CALLS
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "notify/CallHistory.h"

namespace {

zonbel::NotifyEvent Event(const char* id) {
  zonbel::NotifyEvent event;
  event.id = id;
  event.rings = 1;
  event.time = "2026-12-25T14:05:00+01:00";
  event.callerNumber = "2220002222";
  return event;
}

void Begin(zonbel::CallHistory& history) {
  for (const char* id : {"ring", "countdown", "dialed"}) history.eventHappened(Event(id));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: notify_history_driver FILE CALLS\n";
    return 2;
  }
  auto history = zonbel::CallHistory::Open(
      argv[1], {[](const std::string& line) { std::cerr << line << '\n'; }});
  if (!history) return 1;
  for (int i = 0, calls = std::atoi(argv[2]); i < calls; ++i) {
    Begin(*history);
    history->eventHappened(Event("call-ended"));
  }
  Begin(*history);
  std::cout << "ready" << std::endl;
  for (;;) {
    history->eventHappened(Event("call-ended"));
    Begin(*history);
  }
}
