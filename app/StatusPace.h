#pragma once
// Which status-line texts go out beyond the window (MQTT, the service manager's status): each
// change, but a running countdown, whose text changes every second, at most once a minute.
#include <string>

#include "components/EventLoop.h"

namespace zonbel {

inline constexpr Millis kCountdownStatusEvery{60000};

class StatusPace {
 public:
  // Whether `text`, shown on the status line at `now`, goes out.
  bool passes(const std::string& text, Millis now);

 private:
  std::string last_;
  bool countdownTold_ = false;  // the last text that went out was a countdown's
  Millis countdownToldAt_{0};
};

}  // namespace zonbel
