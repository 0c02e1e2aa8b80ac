#pragma once

#include <string>

namespace modemsim {

// The modem's end of a pseudo-terminal. The simulator keeps a slave fd of
// its own open for as long as the pty lives: without it, the program closing
// the port would hang the pty up and the master would read EIO from then on,
// while a real serial port survives being closed and opened again.
class Pty {
public:
    Pty();  // throws std::system_error
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    bool isOpen() const { return master_ >= 0; }
    void close();
    // A new pty after close(), usually under another /dev/pts number; throws std::system_error.
    void open();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace modemsim
