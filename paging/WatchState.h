#pragma once
// The main window's own state for watching the line and paging; all zero before start-up.
#include <cstdint>

namespace zonbel {

struct WatchState {
  std::int32_t ElapsedSeconds = 0;  // seconds counted by the running countdown
  std::int32_t WaitMinutes = 0;     // length of the running countdown, read at the trigger ring
  std::int32_t RingCount = 0;       // rings in the current burst
  std::int32_t LastRingCount = 0;   // RingCount at the previous tick of the ring-reset timer
  bool Watching = false;            // port open, modem started, rings watched
  bool BusyRetry = false;           // the next dial follows a busy pager line
  bool CountdownShown = false;      // a countdown tick has run since the last dial time-out
};

}  // namespace zonbel
