/*
 * Gathers what a descriptor sends into the caller's buffer, with one deadline spanning all the
 * waits and done() asked again after each chunk.
 */
#include "wait_read.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace modemsim::testing_support {

bool readUntil(int fd, std::string& buffer, const std::function<bool(const std::string&)>& done,
               bool* ended) {
    const auto deadline = Clock::now() + kDeadline;
    while (!done(buffer)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[4096];
        const auto count = ::read(fd, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of file and a read error both count as the end. *ended is set nowhere else, so a
        // caller can tell this from a timeout.
        if (count <= 0) {
            if (ended) *ended = true;
            return done(buffer);
        }
        buffer.append(chunk, static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace modemsim::testing_support
