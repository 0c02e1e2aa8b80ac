#pragma once

#include <string>
#include <string_view>

namespace modemsim::testing_support {

// The program's end of the simulated serial port.
class PtyPeer {
public:
    explicit PtyPeer(const std::string& path);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void send(std::string_view bytes);
    // Reads until everything received so far contains `text`.
    bool waitFor(std::string_view text);
    // Reads until `text` has come `count` times.
    bool waitForCount(std::string_view text, int count);
    // Reads until the far end goes away.
    bool waitForHangup();
    const std::string& received() const { return received_; }

private:
    int fd_ = -1;
    std::string received_;
};

}  // namespace modemsim::testing_support
