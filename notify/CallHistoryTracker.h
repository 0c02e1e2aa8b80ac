#pragma once
// Follows one call through the events the watch sends, from its first ring (or its caller
// report) to its end, and says how it ended. A call is over, and its record ready, at:
//   "hung-up"     the ringing stopped before the trigger             -> hung-up
//   "aborted"     the countdown was aborted                           -> aborted
//   "ignored"     the callers list said to ignore this caller         -> ignored
//   "call-ended"  the page call is over                               -> paged, or
//                 busy-then-paged after a busy line, no dial tone or a modem error
//   "modem-lost"  while the page was being dialled: its end never comes -> page-failed
//   the program's end (finish()) after the trigger, before the page's end -> page-failed
// A modem lost before the dial leaves the call open: its countdown runs on and the page is
// held ("page-held") until the modem is back. A first ring ("1 Ring(s)") while a call that
// was never triggered is open begins a new call: the old one's end was never told, and it is
// recorded as hung-up rather than merged into the next.
#include <cstdint>
#include <optional>
#include <string>

#include "notify/NotifyEvent.h"

namespace zonbel {

enum class CallEnding { Paged, BusyThenPaged, HungUp, Ignored, Aborted, PageFailed };

// "paged", "busy-then-paged", "hung-up", "ignored", "aborted", "page-failed".
const char* CallEndingName(CallEnding ending);

struct CallRecord {
  std::string startTime;       // ISO 8601 with the zone, as the first event had it
  std::int64_t startUnix = 0;  // the same moment in seconds since 1970 (UTC), for sorting
  std::string number;
  std::string name;  // UTF-8
  int rings = 0;
  CallEnding ending = CallEnding::Paged;
};

// Seconds since 1970 of "2026-12-25T14:05:00+01:00" (or "...Z"); nothing for another text.
std::optional<std::int64_t> UnixTimeOf(const std::string& isoTime);

class CallTracker {
 public:
  // The call that `event` ended, if it ended one (a first ring may end one and begin another:
  // the ended one is returned, the new one followed).
  std::optional<CallRecord> eventHappened(const NotifyEvent& event);
  // The program ends: a call past its trigger whose page never ended is a failed page; one
  // still ringing has no end to record.
  std::optional<CallRecord> finish();
  bool callUnderWay() const { return call_.has_value(); }

 private:
  struct Call {
    CallRecord record;
    bool triggered = false;
    bool dialling = false;
    bool retried = false;
  };
  void begin(const NotifyEvent& event);
  void update(const NotifyEvent& event);
  std::optional<CallRecord> end(CallEnding ending);

  std::optional<Call> call_;
};

}  // namespace zonbel
