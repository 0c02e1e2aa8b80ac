/*
 * Drives a ModemEngine with bytes and made-up times, then checks what it sends back, the events it
 * records and the state it ends in. Time moves only through the values given to receive, advance
 * and startBurst, so a delay of a day costs nothing. takeOutput and takeEvents hand over what has
 * gathered since their last call, so tests drain both before the step they examine. The cases run
 * from command lines through dialing and the online state to rings, and share the settings and the
 * started dial built by the helpers.
 */
#include "modem_engine.hpp"

#include <gtest/gtest.h>

#include "escape.hpp"

#include <ostream>

namespace modemsim {

// Readable failure messages.
void PrintTo(const EngineEvent& event, std::ostream* out) {
    // Indexed by the value of the kind, so the names must stay in the order of the enumerators,
    // and a new kind needs a name here or the index runs past the end.
    constexpr const char* kNames[] = {"Command", "Dial", "Cancel", "Result", "Ring"};
    *out << kNames[static_cast<int>(event.kind)] << '(' << quoted(event.text) << ')';
}

void PrintTo(ModemState state, std::ostream* out) { *out << stateName(state); }

void PrintTo(DialOutcome outcome, std::ostream* out) { *out << outcomeName(outcome); }

namespace {

using Kind = EngineEvent::Kind;
using namespace std::chrono_literals;

EngineEvent cmd(std::string text) { return {Kind::Command, std::move(text)}; }
EngineEvent result(std::string code) { return {Kind::Result, std::move(code)}; }
EngineEvent dial(std::string number) { return {Kind::Dial, std::move(number)}; }
EngineEvent ring(std::string note) { return {Kind::Ring, std::move(note)}; }
const EngineEvent kCancel{Kind::Cancel, {}};

const std::string kRing = "\r\nRING\r\n";

// Sets both times explicitly because the tests count on them: a dial at 1000 ms is due at 3000 ms,
// and bursts ring 6000 ms apart.
EngineSettings withOutcome(DialOutcome outcome) {
    EngineSettings settings;
    settings.dialOutcome = outcome;
    settings.dialDelay = 2000ms;
    settings.ringInterval = 6000ms;
    return settings;
}

// An engine that has taken "ATDT555\r" at t = 1 s, its output and events taken.
ModemEngine dialing(DialOutcome outcome) {
    ModemEngine engine(withOutcome(outcome));
    engine.receive("ATDT555\r", 1000ms);
    // Drops the echo and the Command and Dial events, so that callers see only what follows the
    // dial.
    engine.takeOutput();
    engine.takeEvents();
    return engine;
}

// --- command mode -----------------------------------------------------------

struct CommandCase {
    std::string input;
    // Echo and answer together, as one stream: "AT\r" comes back first, then "\r\nOK\r\n".
    std::string output;
    std::vector<EngineEvent> events;
};

// Quoted because the inputs hold CR and LF, which would garble a failure message.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << quoted(c.input); }

class CommandMode : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandMode, EchoesAndAnswers) {
    ModemEngine engine;
    engine.receive(GetParam().input, 0ms);
    EXPECT_EQ(engine.takeOutput(), GetParam().output);
    EXPECT_EQ(engine.takeEvents(), GetParam().events);
    EXPECT_EQ(engine.state(), ModemState::Command);
}

// A command may be split over several receive calls, so the engine has to keep the unfinished line
// between them. Draining after each byte and joining the pieces must give the same output and
// events as one call.
TEST_P(CommandMode, GivesTheSameAnswerWhenBytesComeOneByOne) {
    ModemEngine engine;
    std::string output;
    std::vector<EngineEvent> events;
    for (const char c : GetParam().input) {
        engine.receive(std::string(1, c), 0ms);
        output += engine.takeOutput();
        for (auto& event : engine.takeEvents()) events.push_back(event);
    }
    EXPECT_EQ(output, GetParam().output);
    EXPECT_EQ(events, GetParam().events);
}

// Letter case is kept in the recorded command. In "AT\r\n" the CR already completes the line, so
// the echo of the LF lands after the OK. In "xxAT\r" everything is echoed, but the command starts
// at the AT.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandMode,
    testing::Values(CommandCase{"AT\r", "AT\r\r\nOK\r\n", {cmd("AT"), result("OK")}},
                    CommandCase{"at\r", "at\r\r\nOK\r\n", {cmd("at"), result("OK")}},
                    CommandCase{"aT\r", "aT\r\r\nOK\r\n", {cmd("aT"), result("OK")}},
                    CommandCase{"ATZ\r", "ATZ\r\r\nOK\r\n", {cmd("ATZ"), result("OK")}},
                    CommandCase{"ATE1Q0X1V1\r", "ATE1Q0X1V1\r\r\nOK\r\n", {cmd("ATE1Q0X1V1"), result("OK")}},
                    CommandCase{"ATH0\r", "ATH0\r\r\nOK\r\n", {cmd("ATH0"), result("OK")}},
                    CommandCase{"AT&D2\r", "AT&D2\r\r\nOK\r\n", {cmd("AT&D2"), result("OK")}},
                    // LF is echoed but is no part of the line.
                    CommandCase{"A\nT\r", "A\nT\r\r\nOK\r\n", {cmd("AT"), result("OK")}},
                    CommandCase{"AT\r\n", "AT\r\r\nOK\r\n\n", {cmd("AT"), result("OK")}},
                    // A lone CR and lines without AT get no answer.
                    CommandCase{"\r", "\r", {}}, CommandCase{"\r\r\n", "\r\r\n", {}},
                    CommandCase{"hello\r", "hello\r", {}},
                    CommandCase{"xxAT\r", "xxAT\r\r\nOK\r\n", {cmd("AT"), result("OK")}},
                    CommandCase{"ATZ\rAT\r",
                                "ATZ\r\r\nOK\r\nAT\r\r\nOK\r\n",
                                {cmd("ATZ"), result("OK"), cmd("AT"), result("OK")}}));

// --- dialing ----------------------------------------------------------------

TEST(Dial, IsEchoedAndRecorded) {
    ModemEngine engine;
    engine.receive("ATDT853-1212,,,,,,,999-1405\r", 0ms);
    EXPECT_EQ(engine.takeOutput(), "ATDT853-1212,,,,,,,999-1405\r");
    // One line gives two events: the command as typed, then the number without "ATDT" and with its
    // commas kept. There is no Result event, since the call is still pending. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(engine.takeEvents(),
              (std::vector{cmd("ATDT853-1212,,,,,,,999-1405"), dial("853-1212,,,,,,,999-1405")}));
    EXPECT_EQ(engine.state(), ModemState::Dialing);
    EXPECT_EQ(engine.lastDial(), "853-1212,,,,,,,999-1405");
}

struct OutcomeCase {
    DialOutcome outcome;
    std::string code;
    // The state once the code has been sent; only a connect leaves command mode.
    ModemState after;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.code; }

class DialOutcomes : public testing::TestWithParam<OutcomeCase> {};

TEST_P(DialOutcomes, ComeAfterTheDialDelay) {
    auto engine = dialing(GetParam().outcome);
    // Dialed at 1000 ms plus a delay of 2000 ms.
    EXPECT_EQ(engine.nextDue(), 3000ms);
    // One millisecond early must change nothing, which together with the next step pins the due
    // time exactly.
    engine.advance(2999ms);
    EXPECT_EQ(engine.takeOutput(), "");
    EXPECT_EQ(engine.state(), ModemState::Dialing);

    engine.advance(3000ms);
    EXPECT_EQ(engine.takeOutput(), "\r\n" + GetParam().code + "\r\n");
    EXPECT_EQ(engine.takeEvents(), std::vector{result(GetParam().code)});
    EXPECT_EQ(engine.state(), GetParam().after);
    // The result is sent once and leaves no timer behind.
    EXPECT_EQ(engine.nextDue(), std::nullopt);
}

// With Ask the dial sets no timer, and answer() supplies the outcome. It has to produce the same
// code and state as the timed path, hence the shared table.
TEST_P(DialOutcomes, CanBeGivenLiveInstead) {
    auto engine = dialing(DialOutcome::Ask);
    ASSERT_TRUE(engine.answer(GetParam().outcome));
    EXPECT_EQ(engine.takeOutput(), "\r\n" + GetParam().code + "\r\n");
    EXPECT_EQ(engine.state(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DialOutcomes,
    testing::Values(OutcomeCase{DialOutcome::Busy, "BUSY", ModemState::Command},
                    OutcomeCase{DialOutcome::NoCarrier, "NO CARRIER", ModemState::Command},
                    OutcomeCase{DialOutcome::NoAnswer, "NO ANSWER", ModemState::Command},
                    OutcomeCase{DialOutcome::NoDialtone, "NO DIALTONE", ModemState::Command},
                    OutcomeCase{DialOutcome::Error, "ERROR", ModemState::Command},
                    OutcomeCase{DialOutcome::Voice, "VOICE", ModemState::Command},
                    OutcomeCase{DialOutcome::Connect, "CONNECT", ModemState::Online}));

class DialWithoutResult : public testing::TestWithParam<DialOutcome> {};

// Neither outcome has a result code of its own, so no time is scheduled and even a day later the
// dial is still pending.
TEST_P(DialWithoutResult, WaitsForever) {
    auto engine = dialing(GetParam());
    EXPECT_EQ(engine.nextDue(), std::nullopt);
    engine.advance(1000ms + 24h);
    EXPECT_EQ(engine.takeOutput(), "");
    EXPECT_EQ(engine.state(), ModemState::Dialing);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DialWithoutResult,
                         testing::Values(DialOutcome::Silence, DialOutcome::Ask));

class DialAbort : public testing::TestWithParam<DialOutcome> {};

// The byte comes at 1500 ms, before the 3000 ms at which Busy or Connect would report, so it
// cancels those as well as the dials that wait forever.
TEST_P(DialAbort, ByAnyByteGivesNoCarrierWithoutEcho) {
    auto engine = dialing(GetParam());
    engine.receive("\r", 1500ms);
    EXPECT_EQ(engine.takeOutput(), "\r\nNO CARRIER\r\n");
    // The order matters: the cancel is recorded before the result it causes.
    EXPECT_EQ(engine.takeEvents(), (std::vector{kCancel, result("NO CARRIER")}));
    EXPECT_EQ(engine.state(), ModemState::Command);
    EXPECT_EQ(engine.nextDue(), std::nullopt);
    // Well past the original due time of 3000 ms, to show that the cancelled outcome doesn't turn
    // up later.
    engine.advance(10000ms);
    EXPECT_EQ(engine.takeOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DialAbort,
                         testing::Values(DialOutcome::Silence, DialOutcome::Ask, DialOutcome::Busy,
                                         DialOutcome::Connect));

TEST(DialAbort, LeavesTheRestOfTheBytesToCommandMode) {
    auto engine = dialing(DialOutcome::Silence);
    // The first CR is used up by the abort and not echoed. The engine is back in command mode
    // within the same call, so "AT\r" is echoed and answered as usual.
    engine.receive("\rAT\r", 1500ms);
    EXPECT_EQ(engine.takeOutput(), "\r\nNO CARRIER\r\nAT\r\r\nOK\r\n");
}

TEST(DialAbort, HappensOnTheLfOfACrLfEndedDial) {
    // A real modem does the same: a program that ends its dial with CR LF
    // gives the call up at once.
    ModemEngine engine(withOutcome(DialOutcome::Busy));
    // The CR starts the dial and the LF is then the first byte to reach a dialing modem. Hence the
    // output is the echo up to the CR followed by NO CARRIER, with no echo of the LF.
    engine.receive("ATDT555\r\n", 0ms);
    EXPECT_EQ(engine.takeOutput(), "ATDT555\r\r\nNO CARRIER\r\n");
    EXPECT_EQ(engine.state(), ModemState::Command);
}

// The byte arrives at exactly the due time. The engine must settle what is due before it looks at
// new bytes, so BUSY goes out first and the CR is then echoed in command mode, which is the last
// "\r" expected here.
TEST(DialAbort, ComesTooLateOnceTheResultIsDue) {
    auto engine = dialing(DialOutcome::Busy);
    engine.receive("\r", 3000ms);
    EXPECT_EQ(engine.takeOutput(), "\r\nBUSY\r\n\r");
}

// The outcome is fixed when the dial starts. Changing the setting halfway leaves the pending BUSY
// alone and takes effect with the next dial, which under Silence has nothing due.
TEST(Dial, KeepsTheOutcomeItStartedWith) {
    auto engine = dialing(DialOutcome::Busy);
    engine.setDialOutcome(DialOutcome::Silence);
    engine.advance(3000ms);
    EXPECT_EQ(engine.takeOutput(), "\r\nBUSY\r\n");
    engine.receive("ATDT555\r", 4000ms);
    EXPECT_EQ(engine.nextDue(), std::nullopt);
}

// Silence and Ask have no code to send, so they are refused as answers and the dial stays pending,
// free to take a proper one.
TEST(Answer, NeedsAPendingDialAndAResultCode) {
    ModemEngine idle;
    EXPECT_FALSE(idle.answer(DialOutcome::Busy));
    auto engine = dialing(DialOutcome::Ask);
    EXPECT_FALSE(engine.answer(DialOutcome::Silence));
    EXPECT_FALSE(engine.answer(DialOutcome::Ask));
    EXPECT_EQ(engine.takeOutput(), "");
    EXPECT_EQ(engine.state(), ModemState::Dialing);
}

// --- online -----------------------------------------------------------------

TEST(Online, RecordsNothingAsCommandsUntilHangup) {
    auto engine = dialing(DialOutcome::Connect);
    engine.advance(3000ms);
    engine.takeOutput();
    engine.takeEvents();
    // In command mode these bytes would be echoed and the AT answered; online they are the
    // caller's data and leave no output and no event.
    engine.receive("AT\rhello\r", 3500ms);
    EXPECT_EQ(engine.takeOutput(), "");
    EXPECT_EQ(engine.takeEvents(), std::vector<EngineEvent>{});

    ASSERT_TRUE(engine.hangup());
    EXPECT_EQ(engine.takeOutput(), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(engine.state(), ModemState::Command);
    // Command parsing and echo must work again after the hangup.
    engine.receive("AT\r", 4000ms);
    EXPECT_EQ(engine.takeOutput(), "AT\r\r\nOK\r\n");
}

// Hanging up during a dial gives the same NO CARRIER as an abort, while an idle modem has nothing
// to end and returns false.
TEST(Hangup, EndsADialButNotCommandMode) {
    ModemEngine idle;
    EXPECT_FALSE(idle.hangup());
    auto engine = dialing(DialOutcome::Silence);
    ASSERT_TRUE(engine.hangup());
    EXPECT_EQ(engine.takeOutput(), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(engine.state(), ModemState::Command);
}

// --- rings ------------------------------------------------------------------

TEST(Ring, SendsOneRingNow) {
    ModemEngine engine;
    ASSERT_TRUE(engine.ring());
    EXPECT_EQ(engine.takeOutput(), kRing);
    EXPECT_EQ(engine.takeEvents(), std::vector{ring("")});
    EXPECT_FALSE(engine.ringing());
}

// A modem that is dialing is off hook, so both kinds of ring return false and send nothing.
TEST(Ring, IsRefusedOffHook) {
    auto engine = dialing(DialOutcome::Silence);
    EXPECT_FALSE(engine.ring());
    EXPECT_FALSE(engine.startBurst(3, 1500ms));
    EXPECT_EQ(engine.takeOutput(), "");
}

// The first ring goes out inside startBurst, so three rings starting at 1000 ms come at 1000, 7000
// and 13000 ms.
TEST(Burst, RingsAtOnceThenEveryInterval) {
    ModemEngine engine(withOutcome(DialOutcome::Silence));
    ASSERT_TRUE(engine.startBurst(3, 1000ms));
    EXPECT_EQ(engine.takeEvents(), std::vector{ring("1/3")});

    struct Step {
        Millis time;
        std::vector<EngineEvent> events;
    };
    // Each later ring is checked just before and at its time, and the last step shows that no
    // fourth one follows.
    const std::vector<Step> steps{
        {6999ms, {}}, {7000ms, {ring("2/3")}}, {12999ms, {}}, {13000ms, {ring("3/3")}}, {60000ms, {}}};
    for (const auto& step : steps) {
        engine.advance(step.time);
        EXPECT_EQ(engine.takeEvents(), step.events) << "at " << step.time.count() << " ms";
    }
    // Output was not drained along the way, so all three rings are still here.
    EXPECT_EQ(engine.takeOutput(), kRing + kRing + kRing);
    EXPECT_FALSE(engine.ringing());
    EXPECT_EQ(engine.nextDue(), std::nullopt);
}

// Rings are due at 0, 6000 and 12000 ms. Waking at 6500 ms sends the second one late, but the
// third stays at 12000 and does not slip to 12500, because times are counted from the schedule and
// not from the wake-up.
TEST(Burst, KeepsItsCadenceWhenWokenLate) {
    ModemEngine engine(withOutcome(DialOutcome::Silence));
    ASSERT_TRUE(engine.startBurst(3, 0ms));
    engine.advance(6500ms);
    EXPECT_EQ(engine.ringsLeft(), 1);
    EXPECT_EQ(engine.nextDue(), 12000ms);
}

TEST(Burst, EndsOnStop) {
    ModemEngine engine(withOutcome(DialOutcome::Silence));
    ASSERT_TRUE(engine.startBurst(5, 0ms));
    engine.takeOutput();
    ASSERT_TRUE(engine.stopBurst());
    // The first stop ended the burst, so a second one has nothing to stop.
    EXPECT_FALSE(engine.stopBurst());
    engine.advance(60000ms);
    EXPECT_EQ(engine.takeOutput(), "");
    EXPECT_EQ(engine.nextDue(), std::nullopt);
}

// Dialing takes the line off hook, so the four rings still to come are dropped. Silence keeps the
// dial itself from adding output later.
TEST(Burst, EndsWhenTheProgramDials) {
    ModemEngine engine(withOutcome(DialOutcome::Silence));
    ASSERT_TRUE(engine.startBurst(5, 0ms));
    engine.receive("ATDT555\r", 100ms);
    engine.takeOutput();
    EXPECT_FALSE(engine.ringing());
    engine.advance(60000ms);
    EXPECT_EQ(engine.takeOutput(), "");
}

}  // namespace
}  // namespace modemsim
