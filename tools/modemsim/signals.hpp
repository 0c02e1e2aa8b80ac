#pragma once

namespace modemsim {

// SIGINT, SIGTERM and SIGHUP turned into a readable fd, so that the poll
// loop ends the simulator cleanly (link and socket removed) instead of the
// signal killing it. SIGPIPE is ignored: a control client or the reader of
// stdout going away is no reason to stop.
class SignalPipe {
public:
    SignalPipe();  // throws std::system_error
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    int fd() const { return readFd_; }
    // The signal that arrived, or 0 when there was none after all.
    int take();

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

}  // namespace modemsim
