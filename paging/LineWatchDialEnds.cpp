// Every end of a dial that the modem reports, BUSY apart, leads back to watching: a call
// that reached the pager service (or ended there) is hung up and ring reporting re-armed as
// after the dial time-out; a page that never went out is tried again as after a busy line.
#include "paging/LineWatch.h"

namespace zonbel {

void LineWatch::dialEnded(DialResult result) {
  // A reply that comes once the dial is over (the time-out ended it) changes nothing.
  if (s_.phase != WatchPhase::Dialling) return;
  // One end a line, as a table.
  // clang-format off
  switch (result) {
    case DialResult::NoDialTone: retryAfter(EventKind::NoDialTone, "No Dial Tone, Reseting Timer"); return;
    case DialResult::Error: retryAfter(EventKind::ModemError, "Modem Error, Reseting Timer"); return;
    case DialResult::NoCarrier: hangUpAfter(EventKind::CallEnded, "Pager Call Ended: No Carrier"); return;
    case DialResult::Voice: hangUpAfter(EventKind::CallEnded, "Pager Call Ended: Voice"); return;
    case DialResult::Connect: hangUpAfter(EventKind::CallEnded, "Pager Call Ended: Connect"); return;
    case DialResult::NoAnswer: hangUpAfter(EventKind::CallEnded, "Pager Call Ended: No Answer"); return;
  }
  // clang-format on
}

void LineWatch::hangUpAfter(EventKind kind, const std::string& logLine) {
  // Rings have not been counted since the dial, so the burst that led to it is over. Such a
  // call can end within seconds of its last ring; left running, the ring-reset timer would
  // then take the burst for a caller who hung up before the trigger.
  endBurst();
  hangUp();
  report(kind, logLine);
  endCall();  // after its line, which still names the caller
}

}  // namespace zonbel
