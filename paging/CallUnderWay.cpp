#include "paging/CallUnderWay.h"

namespace zonbel {

bool CallUnderWay(const WatchState& s) {
  if (s.RingCount > 0 || s.BusyRetry) return true;
  // Every other phase has a call under way: a countdown (the modem there or away), a dial,
  // its hang-up, a page held for the modem's return.
  return s.phase != WatchPhase::Setup && s.phase != WatchPhase::WaitingForCall &&
         s.phase != WatchPhase::ModemAway;
}

}  // namespace zonbel
