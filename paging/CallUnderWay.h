#pragma once
// Whether the watch is in the middle of a call: rings being counted, a countdown (a busy
// retry's too), the dial, its hang-up, or a page held for a lost modem. What may not cut a
// call short (a reload of the settings) waits for its end.
#include "paging/WatchState.h"

namespace zonbel {

bool CallUnderWay(const WatchState& state);

}  // namespace zonbel
