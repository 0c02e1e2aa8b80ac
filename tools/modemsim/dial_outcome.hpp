#pragma once

#include <optional>
#include <string_view>

namespace modemsim {

// What the far end does when the program dials.
enum class DialOutcome { Busy, Silence, NoCarrier, NoAnswer, NoDialtone, Connect, Error, Voice, Ask };

std::optional<DialOutcome> parseDialOutcome(std::string_view name);
std::string_view outcomeName(DialOutcome outcome);

// The verbose result code a modem gives for the outcome; none for Silence
// (the line never answers) and Ask (a person picks the answer later).
std::optional<std::string_view> resultCode(DialOutcome outcome);

// "busy nocarrier ..." for messages, with or without the ones that have no result code.
std::string_view outcomeNames();
std::string_view answerNames();

}  // namespace modemsim
