#pragma once
// The line watch's own state; all zero before start-up.
#include <cstdint>

namespace zonbel {

// Where the watch stands. A countdown also runs on while the modem is away.
enum class WatchPhase {
  Setup,           // not watching: setup mode
  Arming,          // "AT" sent to arm ring reporting, reply awaited
  WaitingForCall,  // ring reporting armed, no countdown
  CountingDown,    // the countdown to the page runs
  Dialling,        // the page is being dialled
  HangingUp,       // the call is over; ring reporting is armed again a second later
  ModemAway,       // the port was lost or the modem fell silent; reopened every 5 s
};

struct WatchState {
  std::int32_t ElapsedSeconds = 0;  // seconds counted by the running countdown
  std::int32_t WaitMinutes = 0;     // length of the running countdown, read at the trigger ring
  std::int32_t RingCount = 0;       // rings in the current burst
  std::int32_t LastRingCount = 0;   // RingCount at the previous tick of the ring-reset timer
  bool Watching = false;            // watch mode: the port is (or is being brought back) open
  bool BusyRetry = false;           // the next dial follows a busy pager line
  bool CountdownShown = false;      // a countdown tick has run since the last dial time-out
  bool PageHeld = false;            // a page fell due while the modem was away
  WatchPhase phase = WatchPhase::Setup;
};

}  // namespace zonbel
