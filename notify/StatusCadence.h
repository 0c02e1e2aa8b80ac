#pragma once
// How often the countdown's seconds go out as MQTT's status: the feed lets one through a
// minute, so that a five-minute countdown is a handful of retained messages, not 300.
#include "components/EventLoop.h"

namespace zonbel {

inline constexpr Millis kCountdownStatusEvery{60000};

}  // namespace zonbel
