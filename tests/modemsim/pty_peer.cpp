/*
 * Plays the program that uses the simulated port: it opens the pty by path, writes raw bytes, and
 * gathers what comes back in one growing buffer that the waiting methods search.
 */
#include "pty_peer.hpp"

#include "wait_read.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace modemsim::testing_support {
namespace {

std::size_t countOf(const std::string& text, std::string_view part) {
    std::size_t count = 0;
    // Continues after each match, so overlapping matches are not counted.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace

PtyPeer::PtyPeer(const std::string& path)
    : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}

PtyPeer::~PtyPeer() {
    if (fd_ >= 0) ::close(fd_);
}

void PtyPeer::send(std::string_view bytes) {
    [[maybe_unused]] const auto written = ::write(fd_, bytes.data(), bytes.size());
}

bool PtyPeer::waitFor(std::string_view text) {
    return readUntil(fd_, received_,
                     [text](const std::string& got) { return got.find(text) != std::string::npos; });
}

// Counts from the start of the buffer, so text received before the call counts too.
bool PtyPeer::waitForCount(std::string_view text, int count) {
    const auto wanted = static_cast<std::size_t>(count);
    return readUntil(fd_, received_,
                     [text, wanted](const std::string& got) { return countOf(got, text) >= wanted; });
}

bool PtyPeer::waitForHangup() {
    bool ended = false;
    // Reading a pty slave whose master has gone gives EOF or EIO.
    readUntil(
        fd_, received_, [](const std::string&) { return false; }, &ended);
    return ended;
}

}  // namespace modemsim::testing_support
