#pragma once
// The notation of everything the modem layer sends: "^" and a letter (or one of @ [ \ ] ^ _)
// stands for a control character, "~" for a pause of TildeDelay; anything else is itself.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "comm/ModemTicks.h"

namespace zonbel {

// One step of sending: bytes that go out back to back, or a pause.
using NotationStep = std::variant<std::string, Ticks>;

std::vector<NotationStep> ParseNotation(std::string_view text);

// The bytes alone, pauses left out.
std::string NotationBytes(std::string_view text);

}  // namespace zonbel
