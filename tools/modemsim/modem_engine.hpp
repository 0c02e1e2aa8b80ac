#pragma once

#include "dial_outcome.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

using Millis = std::chrono::milliseconds;

enum class ModemState { Command, Dialing, Online };

std::string_view stateName(ModemState state);

struct EngineEvent {
    enum class Kind { Command, Dial, Cancel, Result, Ring };
    Kind kind;
    std::string text;
    bool operator==(const EngineEvent&) const = default;
};

struct EngineSettings {
    DialOutcome dialOutcome = DialOutcome::Silence;
    Millis dialDelay{2000};
    Millis ringInterval{6000};  // North American cadence: 2 s ring, 4 s pause
    bool operator==(const EngineSettings&) const = default;
};

// The Hayes behaviour with echo on (E1) and verbose results (V1), as a pure
// state machine: bytes in, bytes and events out, and the time always passed
// in, so that it can be tested without a pty or a real clock.
class ModemEngine {
public:
    explicit ModemEngine(EngineSettings settings = {});

    void receive(std::string_view bytes, Millis now);
    void advance(Millis now);
    std::optional<Millis> nextDue() const;

    // Control actions; false when the modem's state does not allow them.
    [[nodiscard]] bool ring();
    [[nodiscard]] bool startBurst(int count, Millis now);
    [[nodiscard]] bool stopBurst();
    [[nodiscard]] bool answer(DialOutcome outcome);
    [[nodiscard]] bool hangup();
    void send(std::string_view bytes);
    void setDialOutcome(DialOutcome outcome);

    std::string takeOutput();
    std::vector<EngineEvent> takeEvents();

    ModemState state() const { return state_; }
    bool ringing() const { return burstSent_ < burstTotal_; }
    int ringsLeft() const { return burstTotal_ - burstSent_; }
    const std::string& lastDial() const { return lastDial_; }
    const EngineSettings& settings() const { return settings_; }

private:
    void receiveByte(char c, Millis now);
    void receiveCommandByte(char c, Millis now);
    void executeLine(std::string_view line, Millis now);
    void startDial(std::string number, Millis now);
    void finishDial(DialOutcome outcome);
    void cancelDial();
    void fireDueRings(Millis now);
    void sendRing(std::string note);
    void sendResult(std::string_view code);
    void emit(EngineEvent::Kind kind, std::string text);

    EngineSettings settings_;
    ModemState state_ = ModemState::Command;
    std::string line_;
    std::string lastDial_;
    DialOutcome pendingOutcome_ = DialOutcome::Silence;
    std::optional<Millis> dialDueAt_;
    int burstTotal_ = 0;
    int burstSent_ = 0;
    Millis nextRingAt_{0};
    std::string output_;
    std::vector<EngineEvent> events_;
};

}  // namespace modemsim
