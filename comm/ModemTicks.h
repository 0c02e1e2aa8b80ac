#pragma once
// The modem layer's time-outs and pauses, counted in ticks of the original platform's clock
// (55 ms each) exactly as the component's settings give them. The unit is in the type, so a
// tick count turns into milliseconds only by an exact conversion.
#include <chrono>
#include <cstdint>
#include <ratio>

namespace zonbel {

// One tick of the original platform's clock: 55 ms.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<55, 1000>>;
inline constexpr std::chrono::milliseconds kTickLength = Ticks{1};
static_assert(kTickLength == std::chrono::milliseconds(55));

namespace ModemTiming {

// Longest wait for the reply to "AT" while ring answering is armed (about 10 s).
inline constexpr Ticks CmdTimeout{182};
// The dial time-out runs from sending the dial command: 30 steps of 18 ticks (about 29.7 s).
inline constexpr int DialTimeoutSteps = 30;
inline constexpr Ticks DialTimeoutStep{18};
inline constexpr Ticks DialTimeout = DialTimeoutStep * DialTimeoutSteps;
// The pause around a dial-cancel: twice before it, once after.
inline constexpr Ticks DelayFactor{2};
// The pause for each "~" in what is sent.
inline constexpr Ticks TildeDelay{9};
// How long DTR stays lowered to drop a call the modem has connected (about half a second).
inline constexpr Ticks DTRDropHold{8};
// The modem layer's own ring count starts again after this long without a ring.
inline constexpr Ticks RingWaitTimeout{182};

}  // namespace ModemTiming
}  // namespace zonbel
