#pragma once
// The line watch's own state; all zero before start-up.
#include <cstdint>

namespace zonbel {

// Where the watch stands: the one account of it. Watch mode, a running countdown and a page
// held for the modem's return are read from here.
enum class WatchPhase {
  Setup,             // not watching: setup mode
  Starting,          // watching starts: "AT" sent to arm ring reporting, reply awaited
  Arming,            // re-arming after a dial: "AT" sent, reply awaited
  WaitingForCall,    // ring reporting armed, no countdown
  CountingDown,      // the countdown to the page runs
  Dialling,          // the page is being dialled
  HangingUp,         // the call is over; ring reporting is armed again a second later
  ModemAway,         // the port was lost or the modem fell silent; reopened every 5 s
  AwayCountingDown,  // the modem is away and a countdown runs on
  PageHeld,          // the modem is away and a page that fell due waits for it
};

// Watch mode: the port is open (or being brought back). Not yet while watching starts.
inline bool IsWatching(WatchPhase phase) {
  return phase != WatchPhase::Setup && phase != WatchPhase::Starting;
}
inline bool IsCountingDown(WatchPhase phase) {
  return phase == WatchPhase::CountingDown || phase == WatchPhase::AwayCountingDown;
}
inline bool IsModemAway(WatchPhase phase) {
  return phase == WatchPhase::ModemAway || phase == WatchPhase::AwayCountingDown ||
         phase == WatchPhase::PageHeld;
}

// The counters, and the two facts that outlast a phase (an aborted countdown leaves both).
struct WatchState {
  std::int32_t ElapsedSeconds = 0;  // seconds counted by the running countdown
  std::int32_t WaitMinutes = 0;     // length of the running countdown, read at the trigger ring
  std::int32_t RingCount = 0;       // rings in the current burst
  std::int32_t LastRingCount = 0;   // RingCount at the previous tick of the ring-reset timer
  bool BusyRetry = false;           // the next dial follows a busy pager line
  bool CountdownShown = false;      // a countdown tick has run since the last dial time-out
  WatchPhase phase = WatchPhase::Setup;
};

}  // namespace zonbel
