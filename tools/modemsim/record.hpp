#pragma once

#include "modem_engine.hpp"

#include <string>
#include <string_view>

namespace modemsim {

// One line of what happened, for the transcript and for stdout.
struct Record {
    enum class Kind { Pty, Link, Rx, Tx, Cmd, Dial, Cancel, Result, Ring, Ctl, Close, Plug, Exit };
    Millis time;
    Kind kind;
    std::string detail;  // raw bytes for Rx and Tx, text for the others
};

std::string_view recordTag(Record::Kind kind);

// "12.345": seconds and milliseconds since the simulator started.
std::string formatTime(Millis time);

// `12.345 RX "AT\r"`, `12.400 DIAL 853-1212,,,,999`, `13.000 CANCEL`.
std::string formatRecord(const Record& record);

Record toRecord(const EngineEvent& event, Millis time);

}  // namespace modemsim
