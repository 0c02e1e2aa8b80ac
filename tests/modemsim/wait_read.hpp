#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace modemsim::testing_support {

using Clock = std::chrono::steady_clock;

// Generous: a loaded CI machine under the sanitizers is slow, and a test only
// waits this long when it is about to fail.
constexpr std::chrono::seconds kDeadline{5};

// Reads from fd into buffer until done(buffer) holds, the fd ends, or the
// deadline passes; true when done() held. Waits with poll(), never by sleeping.
bool readUntil(int fd, std::string& buffer, const std::function<bool(const std::string&)>& done,
               bool* ended = nullptr);

}  // namespace modemsim::testing_support
