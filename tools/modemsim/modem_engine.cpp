#include "modem_engine.hpp"

#include "at_command.hpp"

#include <utility>

namespace modemsim {
namespace {

// Real modems keep a short command buffer; this one only needs to keep a
// program that never sends CR from growing it without end.
constexpr std::size_t kMaxLine = 1024;

constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

std::string_view stateName(ModemState state) {
    switch (state) {
        case ModemState::Command: return "command";
        case ModemState::Dialing: return "dialing";
        case ModemState::Online: return "online";
    }
    return "unknown";
}

ModemEngine::ModemEngine(EngineSettings settings) : settings_(settings) {}

void ModemEngine::receive(std::string_view bytes, Millis now) {
    advance(now);
    for (const char c : bytes) receiveByte(c, now);
}

void ModemEngine::advance(Millis now) {
    if (dialDueAt_ && *dialDueAt_ <= now) finishDial(pendingOutcome_);
    fireDueRings(now);
}

std::optional<Millis> ModemEngine::nextDue() const {
    if (dialDueAt_) return dialDueAt_;
    if (ringing()) return nextRingAt_;
    return std::nullopt;
}

void ModemEngine::receiveByte(char c, Millis now) {
    switch (state_) {
        case ModemState::Command: receiveCommandByte(c, now); break;
        // Like a real modem, any key while dialing gives up the call; the key
        // itself is not echoed.
        case ModemState::Dialing: cancelDial(); break;
        // Online, bytes are data for the far end; the simulator only records them.
        case ModemState::Online: break;
    }
}

void ModemEngine::receiveCommandByte(char c, Millis now) {
    output_ += c;  // E1: every byte comes straight back
    if (c == kCr) {
        executeLine(std::exchange(line_, {}), now);
    } else if (c != kLf && line_.size() < kMaxLine) {
        line_ += c;
    }
}

void ModemEngine::executeLine(std::string_view line, Millis now) {
    const auto command = parseAtLine(line);
    if (!command) return;  // a lone CR or line noise: a modem stays silent
    emit(EngineEvent::Kind::Command, command->text);
    if (command->dialString) {
        startDial(*command->dialString, now);
    } else {
        sendResult("OK");
    }
}

void ModemEngine::startDial(std::string number, Millis now) {
    // Going off hook ends any ringing on the line.
    burstTotal_ = burstSent_ = 0;
    state_ = ModemState::Dialing;
    lastDial_ = number;
    emit(EngineEvent::Kind::Dial, std::move(number));
    pendingOutcome_ = settings_.dialOutcome;
    dialDueAt_.reset();
    if (resultCode(pendingOutcome_)) dialDueAt_ = now + settings_.dialDelay;
}

void ModemEngine::finishDial(DialOutcome outcome) {
    dialDueAt_.reset();
    state_ = outcome == DialOutcome::Connect ? ModemState::Online : ModemState::Command;
    sendResult(resultCode(outcome).value_or("NO CARRIER"));
}

void ModemEngine::cancelDial() {
    dialDueAt_.reset();
    state_ = ModemState::Command;
    emit(EngineEvent::Kind::Cancel, {});
    sendResult("NO CARRIER");
}

void ModemEngine::fireDueRings(Millis now) {
    while (ringing() && nextRingAt_ <= now) {
        ++burstSent_;
        // Keep the cadence of the burst even when the caller wakes up late.
        nextRingAt_ += settings_.ringInterval;
        sendRing(std::to_string(burstSent_) + "/" + std::to_string(burstTotal_));
    }
}

bool ModemEngine::ring() {
    if (state_ != ModemState::Command) return false;
    sendRing({});
    return true;
}

bool ModemEngine::startBurst(int count, Millis now) {
    if (state_ != ModemState::Command || count < 1) return false;
    burstTotal_ = count;
    burstSent_ = 0;
    nextRingAt_ = now;
    fireDueRings(now);
    return true;
}

bool ModemEngine::stopBurst() {
    if (!ringing()) return false;
    burstTotal_ = burstSent_ = 0;
    return true;
}

bool ModemEngine::answer(DialOutcome outcome) {
    if (state_ != ModemState::Dialing || !resultCode(outcome)) return false;
    finishDial(outcome);
    return true;
}

bool ModemEngine::hangup() {
    if (state_ == ModemState::Command) return false;
    dialDueAt_.reset();
    state_ = ModemState::Command;
    sendResult("NO CARRIER");
    return true;
}

void ModemEngine::send(std::string_view bytes) { output_ += bytes; }

void ModemEngine::setDialOutcome(DialOutcome outcome) { settings_.dialOutcome = outcome; }

std::string ModemEngine::takeOutput() { return std::exchange(output_, {}); }

std::vector<EngineEvent> ModemEngine::takeEvents() { return std::exchange(events_, {}); }

void ModemEngine::sendRing(std::string note) {
    output_ += "\r\nRING\r\n";
    emit(EngineEvent::Kind::Ring, std::move(note));
}

void ModemEngine::sendResult(std::string_view code) {
    output_ += "\r\n";
    output_ += code;
    output_ += "\r\n";
    emit(EngineEvent::Kind::Result, std::string(code));
}

void ModemEngine::emit(EngineEvent::Kind kind, std::string text) {
    events_.push_back({kind, std::move(text)});
}

}  // namespace modemsim
