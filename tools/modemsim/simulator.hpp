#pragma once

#include "control.hpp"
#include "control_socket.hpp"
#include "line_splitter.hpp"
#include "modem_engine.hpp"
#include "options.hpp"
#include "pty.hpp"
#include "record.hpp"
#include "signals.hpp"
#include "symlink_guard.hpp"
#include "transcript.hpp"
#include "view.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace modemsim {

// Runs the modem engine on a pty in one poll() loop over the pty master,
// stdin, the control socket and the signal pipe. The loop sleeps until the
// next byte or the engine's next due time, so it uses no CPU while idle.
class Simulator {
public:
    Simulator(Options options, StdoutView view);  // throws on a pty, link, socket or file it cannot have
    int run();

private:
    Millis now() const;
    int pollTimeout() const;
    void announce();
    void pollOnce();
    void readMaster();
    void writePending();
    void readStdin();
    void onSignal();
    std::optional<std::string> controlLine(std::string_view line);
    std::optional<Reply> execute(std::string_view line);
    Reply apply(const ControlCommand& command);
    Reply sendBytes(const std::string& bytes);
    Reply closePty();
    Reply plugPty();
    Reply replugPty();
    std::string statusText() const;
    void flushEngine();
    void record(Record::Kind kind, std::string detail);

    Options options_;
    StdoutView view_;
    std::chrono::steady_clock::time_point start_;
    SignalPipe signals_;
    Pty pty_;
    std::optional<SymlinkGuard> link_;
    std::optional<Transcript> transcript_;
    std::optional<ControlServer> control_;
    ModemEngine engine_;
    LineSplitter stdinLines_;
    bool stdinOpen_;
    std::string pending_;  // bytes for the program that the pty did not take yet
    bool quit_ = false;
};

}  // namespace modemsim
