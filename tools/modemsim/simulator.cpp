/*
 * Drives the whole session from one thread: each round polls the fds, handles the ready ones, then
 * lets the engine act on the time. Bytes from the program go from the pty master to the engine,
 * and flushEngine() brings back its events and output. Lines from stdin and the control socket
 * both go through execute() and apply(), so they share one set of commands. Output the pty does
 * not take waits in pending_, and quit_ ends the loop after the current round.
 */
#include "simulator.hpp"

#include "escape.hpp"
#include "terminal_view.hpp"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <system_error>

namespace modemsim {
namespace {

// Positions in the poll array. kControlSlots is both the number of fixed entries and the index
// where those of the control socket begin.
enum PollSlot : std::size_t { kSignalSlot, kMasterSlot, kStdinSlot, kControlSlots };

Reply okReply(std::string text = {}) { return {true, std::move(text)}; }

Reply errorReply(std::string text) { return {false, std::move(text)}; }

}  // namespace

// The pty is a member and so is open before this body runs, which lets the link point at its path.
// If a later step throws, the members built so far are destroyed, which also removes the link.
Simulator::Simulator(Options options, StdoutView view)
    : options_(std::move(options)),
      view_(view),
      start_(std::chrono::steady_clock::now()),
      engine_(options_.engine),
      stdinOpen_(options_.readStdin) {
    if (!options_.linkPath.empty()) link_.emplace(options_.linkPath, pty_.slavePath());
    if (!options_.transcriptPath.empty()) transcript_.emplace(options_.transcriptPath);
    if (!options_.controlPath.empty()) control_.emplace(options_.controlPath);
}

int Simulator::run() {
    announce();
    while (!quit_) pollOnce();
    return 0;
}

Millis Simulator::now() const {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start_);
}

// Milliseconds for poll(): -1 sleeps until an fd is ready, because the engine has nothing due; 0
// returns at once for a time already past; a due time 250 ms ahead gives 250. The cap is there
// because poll() takes an int.
int Simulator::pollTimeout() const {
    const auto due = engine_.nextDue();
    if (!due) return -1;
    const auto wait = (*due - now()).count();
    return wait <= 0 ? 0 : static_cast<int>(std::min<long long>(wait, INT_MAX));
}

void Simulator::announce() {
    // The first line, whatever the view: scripts and tests read the path from it.
    view_.text("PTY " + pty_.slavePath() + "\n");
    if (view_.forPerson()) view_.text(terminalHeader(pty_.slavePath(), options_, view_.color()));
    // Goes to the transcript only, since the view has already had the PTY line as plain text.
    if (transcript_) transcript_->write({now(), Record::Kind::Pty, pty_.slavePath()});
    if (link_) record(Record::Kind::Link, link_->path());
}

void Simulator::pollOnce() {
    std::vector<pollfd> fds(kControlSlots);
    fds[kSignalSlot] = {signals_.fd(), POLLIN, 0};
    // poll() skips negative fds: a closed pty or stdin simply drops out.
    const short masterEvents = pending_.empty() ? POLLIN : POLLIN | POLLOUT;
    fds[kMasterSlot] = {pty_.isOpen() ? pty_.master() : -1, masterEvents, 0};
    fds[kStdinSlot] = {stdinOpen_ ? STDIN_FILENO : -1, POLLIN, 0};
    if (control_) control_->appendPollFds(fds);

    if (::poll(fds.data(), fds.size(), pollTimeout()) < 0) {
        // A signal cut the sleep short. Its byte is in the pipe, so the next round's poll reports
        // it.
        if (errno == EINTR) return;
        throw std::system_error(errno, std::generic_category(), "poll");
    }
    if (fds[kSignalSlot].revents) onSignal();
    if (fds[kMasterSlot].revents & POLLOUT) writePending();
    if (fds[kMasterSlot].revents & (POLLIN | POLLHUP | POLLERR)) readMaster();
    if (fds[kStdinSlot].revents) readStdin();
    if (control_) {
        control_->handleReady(std::span(fds).subspan(kControlSlots),
                              [this](std::string_view line) { return controlLine(line); });
    }
    // Runs after a timeout too, when no fd was ready; this is how work that is due gets done
    // without input.
    engine_.advance(now());
    flushEngine();
}

void Simulator::readMaster() {
    if (!pty_.isOpen()) return;  // closed by a command handled in this round
    char buffer[4096];
    const auto count = ::read(pty_.master(), buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (count <= 0) {
        // Cannot happen while the simulator's own slave fd is open; give the
        // pty up rather than spin on it.
        closePty();
        return;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(count));
    // Recorded before the engine sees the bytes, so that RX stands ahead of the events it causes.
    record(Record::Kind::Rx, std::string(bytes));
    engine_.receive(bytes, now());
    flushEngine();
}

void Simulator::writePending() {
    if (!pty_.isOpen()) {
        pending_.clear();
        return;
    }
    // The pty may take only a part: with 10 bytes pending and 4 written, 6 stay, and pollOnce()
    // asks for POLLOUT as long as any are left.
    const auto count = ::write(pty_.master(), pending_.data(), pending_.size());
    // EAGAIN: the program is not reading; the rest goes when poll says so.
    if (count > 0) pending_.erase(0, static_cast<std::size_t>(count));
}

void Simulator::readStdin() {
    char buffer[4096];
    const auto count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (count <= 0) {
        stdinOpen_ = false;
        // A last line without a newline still counts as a command. If that command was quit, the
        // exit is already on record, hence the check of quit_ below.
        if (auto last = stdinLines_.finish()) {
            if (auto reply = execute(*last)) view_.reply(*reply);
        }
        if (!quit_) record(Record::Kind::Exit, "end of stdin");
        quit_ = true;
        return;
    }
    for (const auto& line : stdinLines_.feed({buffer, static_cast<std::size_t>(count)})) {
        if (auto reply = execute(line)) view_.reply(*reply);
    }
}

void Simulator::onSignal() {
    const int number = signals_.take();
    if (number == 0) return;
    record(Record::Kind::Exit, "signal " + std::to_string(number));
    quit_ = true;
}

std::optional<std::string> Simulator::controlLine(std::string_view line) {
    const auto reply = execute(line);
    if (!reply) return std::nullopt;
    return reply->toLine();
}

// A blank line gives no reply and no record. A line that does not parse is recorded and answered
// with the error. A valid one is applied and the engine flushed before returning, so the events it
// caused are shown ahead of its reply.
std::optional<Reply> Simulator::execute(std::string_view line) {
    const auto parsed = parseControl(line);
    if (!parsed.command && parsed.error.empty()) return std::nullopt;  // blank line
    record(Record::Kind::Ctl, std::string(line));
    if (!parsed.command) return errorReply(parsed.error);
    auto reply = apply(*parsed.command);
    flushEngine();
    return reply;
}

Reply Simulator::apply(const ControlCommand& command) {
    using Verb = ControlCommand::Verb;
    const auto notNow = [this] {
        return errorReply("not while the modem is " + std::string(stateName(engine_.state())));
    };
    // These verbs send something to the program and so need an open pty; others, such as preset
    // and status, work while it is unplugged.
    const bool needsPty = command.verb == Verb::Ring || command.verb == Verb::Answer ||
                          command.verb == Verb::Say || command.verb == Verb::Raw;
    if (needsPty && !pty_.isOpen()) return errorReply("the pty is closed");
    const auto now = this->now();
    switch (command.verb) {
        case Verb::Ring:
            // A count of 0 means a single ring; any other count starts a burst with the engine's
            // ring interval.
            return (command.count == 0 ? engine_.ring() : engine_.startBurst(command.count, now)) ? okReply()
                                                                                                  : notNow();
        case Verb::Stop: return engine_.stopBurst() ? okReply() : errorReply("no ring burst going on");
        case Verb::Answer:
            return engine_.answer(command.outcome) ? okReply() : errorReply("no dial waits for an answer");
        case Verb::Hangup: return engine_.hangup() ? okReply() : errorReply("no call to hang up");
        case Verb::Preset:
            engine_.setDialOutcome(command.outcome);
            return okReply("later dials get " + std::string(outcomeName(command.outcome)));
        case Verb::Say:
        case Verb::Raw: return sendBytes(command.bytes);
        case Verb::Close: return closePty();
        case Verb::Plug: return plugPty();
        case Verb::Replug: return replugPty();
        case Verb::Status: return okReply(statusText());
        case Verb::Help: return okReply(std::string(helpText()));
        case Verb::Quit:
            record(Record::Kind::Exit, "quit");
            quit_ = true;
            return okReply();
    }
    return errorReply("unknown command");
}

Reply Simulator::sendBytes(const std::string& bytes) {
    // Only hands the bytes to the engine; execute() flushes them to the pty after apply() returns.
    engine_.send(bytes);
    return okReply("sent " + quoted(bytes));
}

Reply Simulator::closePty() {
    if (!pty_.isOpen()) return errorReply("the pty is already closed");
    // Events and output still in the engine are recorded and offered to the pty while it is open,
    // as the engine is replaced below.
    flushEngine();
    pty_.close();
    // These bytes were meant for the old pty and must not turn up on the next one.
    pending_.clear();
    // Unplugged, the modem loses its state (a dial, a ring burst, a half-typed command)...
    engine_ = ModemEngine(engine_.settings());
    // ...and its device is gone: the link leads nowhere, rather than to the pty number that
    // another program may get next.
    record(Record::Kind::Close, {});
    // The pty is already closed here, so a link that cannot be changed is reported without undoing
    // the close.
    try {
        if (link_) link_->repoint(pty_.slavePath() + "-unplugged");
    } catch (const std::exception& error) {
        return errorReply(std::string("closed, but ") + error.what());
    }
    return okReply();
}

Reply Simulator::plugPty() {
    if (pty_.isOpen()) return errorReply("the pty is open; close it first");
    try {
        pty_.open();
        if (link_) link_->repoint(pty_.slavePath());
    } catch (const std::exception& error) {
        return errorReply(error.what());
    }
    record(Record::Kind::Plug, pty_.slavePath());
    return okReply(pty_.slavePath());
}

Reply Simulator::replugPty() {
    // The reply is dropped on purpose: if the link could not be changed here, plugPty() sets it
    // again anyway.
    if (pty_.isOpen()) closePty();
    return plugPty();
}

std::string Simulator::statusText() const {
    const auto ringing = engine_.ringing() ? "yes rings-left=" + std::to_string(engine_.ringsLeft()) : "no";
    return "state=" + std::string(stateName(engine_.state())) + " ringing=" + ringing +
           " dial=" + std::string(outcomeName(engine_.settings().dialOutcome)) +
           " last-dial=" + quoted(engine_.lastDial()) +
           " pty=" + (pty_.isOpen() ? pty_.slavePath() : std::string("closed"));
}

void Simulator::flushEngine() {
    // One stamp for the whole batch, so events taken together show the same time.
    const auto time = now();
    for (const auto& event : engine_.takeEvents()) {
        const auto entry = toRecord(event, time);
        if (transcript_) transcript_->write(entry);
        view_.show(entry);
    }
    // Taken before the check for an open pty, so output made while unplugged is dropped instead of
    // piling up for the next pty.
    auto output = engine_.takeOutput();
    if (output.empty() || !pty_.isOpen()) return;
    record(Record::Kind::Tx, output);
    pending_ += output;
    writePending();
}

// Stamps the entry with the time of the call and sends it to the transcript, if there is one, and
// to the view, which decides itself whether to show it.
void Simulator::record(Record::Kind kind, std::string detail) {
    const Record entry{now(), kind, std::move(detail)};
    if (transcript_) transcript_->write(entry);
    view_.show(entry);
}

}  // namespace modemsim
