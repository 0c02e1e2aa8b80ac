/*
 * Holds at most one loop timer; an id of 0 means none is running.
 */
#include "components/OneShotTimer.h"

namespace zonbel {

void OneShotTimer::start(Millis length, std::function<void()> onTimeout) {
  stop();
  id_ = loop_.startTimer(
      length, false,
      [this, onTimeout = std::move(onTimeout)] {
        // Cleared before the call, so that onTimeout may start the timer again.
        id_ = 0;
        onTimeout();
      },
      label_);
}

void OneShotTimer::stop() {
  if (id_ == 0) return;
  loop_.stopTimer(id_);
  id_ = 0;
}

}  // namespace zonbel
