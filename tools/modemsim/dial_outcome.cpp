/*
 * Translates dial outcomes to and from the names used in commands and options, and to the result
 * codes a modem sends. Both come from one table, which the lookups scan from the top.
 */
#include "dial_outcome.hpp"

#include <array>

namespace modemsim {
namespace {

struct OutcomeInfo {
    DialOutcome outcome;
    std::string_view name;
    std::string_view code;  // empty: no result code
};

// A new enumerator needs a row here and a larger array size; without the row, info() would treat
// it as Busy.
constexpr std::array<OutcomeInfo, 9> kOutcomes{{
    {DialOutcome::Busy, "busy", "BUSY"},
    {DialOutcome::Silence, "silence", ""},
    {DialOutcome::NoCarrier, "nocarrier", "NO CARRIER"},
    {DialOutcome::NoAnswer, "noanswer", "NO ANSWER"},
    {DialOutcome::NoDialtone, "nodialtone", "NO DIALTONE"},
    {DialOutcome::Connect, "connect", "CONNECT"},
    {DialOutcome::Error, "error", "ERROR"},
    {DialOutcome::Voice, "voice", "VOICE"},
    {DialOutcome::Ask, "ask", ""},
}};

const OutcomeInfo& info(DialOutcome outcome) {
    for (const auto& entry : kOutcomes) {
        if (entry.outcome == outcome) return entry;
    }
    return kOutcomes.front();  // unreachable: every outcome is in the table
}

}  // namespace

std::optional<DialOutcome> parseDialOutcome(std::string_view name) {
    for (const auto& entry : kOutcomes) {
        if (entry.name == name) return entry.outcome;
    }
    return std::nullopt;
}

std::string_view outcomeName(DialOutcome outcome) { return info(outcome).name; }

std::optional<std::string_view> resultCode(DialOutcome outcome) {
    const auto code = info(outcome).code;
    // ModemEngine relies on the missing code: such a dial gets no due time, and answer() refuses
    // such an outcome.
    if (code.empty()) return std::nullopt;
    return code;
}

// Written out by hand, so a name changed in the table must be changed here and in answerNames too.
std::string_view outcomeNames() {
    return "busy silence nocarrier noanswer nodialtone connect error voice ask";
}

std::string_view answerNames() { return "busy nocarrier noanswer nodialtone connect error voice"; }

}  // namespace modemsim
