/*
 * Checks the pieces that carry a tester's commands: the splitter that makes lines of incoming
 * bytes, the parser that makes a command of a line, and the reply that goes back as one line.
 * Parsing has three outcomes, each with its own test: a command without an error, an error without
 * a command, and neither for a blank line. The good and bad lines are tables fed to parameterised
 * tests.
 */
#include "control.hpp"
#include "line_splitter.hpp"

#include <gtest/gtest.h>

#include "escape.hpp"

#include <ostream>

namespace modemsim {

// Stands outside the unnamed namespace because GoogleTest finds it by the namespace of
// ControlCommand, and that lookup does not enter an unnamed one.
void PrintTo(const ControlCommand& c, std::ostream* out) {
    *out << "verb " << static_cast<int>(c.verb) << " count " << c.count << " outcome "
         << outcomeName(c.outcome) << " bytes " << quoted(c.bytes);
}

namespace {

using Verb = ControlCommand::Verb;

// A row names just the fields its verb fills and the defaults stand for the rest, so "ring"
// expects count 0, outcome Silence and no bytes.
ControlCommand command(Verb verb, int count = 0, DialOutcome outcome = DialOutcome::Silence,
                       std::string bytes = {}) {
    ControlCommand result;
    result.verb = verb;
    result.count = count;
    result.outcome = outcome;
    result.bytes = std::move(bytes);
    return result;
}

struct GoodCase {
    std::string line;
    ControlCommand expected;
};

void PrintTo(const GoodCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

class GoodControlLine : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodControlLine, Parses) {
    const auto parsed = parseControl(GetParam().line);
    // Checked before the assertion below ends the test, so that a wrongly refused line also shows
    // the reason it was given.
    EXPECT_EQ(parsed.error, "");
    ASSERT_TRUE(parsed.command.has_value());
    EXPECT_EQ(*parsed.command, GetParam().expected);
}

// "say" adds CR LF to its text, so alone it sends an empty line; "raw" takes hex pairs in either
// case, spaced or not: 0D0aFF is three bytes.
INSTANTIATE_TEST_SUITE_P(
    Lines, GoodControlLine,
    testing::Values(GoodCase{"ring", command(Verb::Ring)}, GoodCase{"ring 4", command(Verb::Ring, 4)},
                    GoodCase{"  ring   2  ", command(Verb::Ring, 2)}, GoodCase{"stop", command(Verb::Stop)},
                    GoodCase{"answer busy", command(Verb::Answer, 0, DialOutcome::Busy)},
                    GoodCase{"answer connect", command(Verb::Answer, 0, DialOutcome::Connect)},
                    GoodCase{"preset ask", command(Verb::Preset, 0, DialOutcome::Ask)},
                    GoodCase{"preset silence", command(Verb::Preset, 0, DialOutcome::Silence)},
                    GoodCase{"hangup", command(Verb::Hangup)},
                    GoodCase{"say OK", command(Verb::Say, 0, DialOutcome::Silence, "OK\r\n")},
                    GoodCase{"say NO CARRIER", command(Verb::Say, 0, DialOutcome::Silence, "NO CARRIER\r\n")},
                    GoodCase{"say", command(Verb::Say, 0, DialOutcome::Silence, "\r\n")},
                    GoodCase{"raw 0d 0a 52", command(Verb::Raw, 0, DialOutcome::Silence, "\r\nR")},
                    GoodCase{"raw 0D0aFF", command(Verb::Raw, 0, DialOutcome::Silence, "\r\n\xff")},
                    GoodCase{"answer noanswer", command(Verb::Answer, 0, DialOutcome::NoAnswer)},
                    GoodCase{"close", command(Verb::Close)}, GoodCase{"plug", command(Verb::Plug)},
                    GoodCase{"replug", command(Verb::Replug)}, GoodCase{"status", command(Verb::Status)},
                    GoodCase{"help", command(Verb::Help)}, GoodCase{"quit", command(Verb::Quit)}));

class BadControlLine : public testing::TestWithParam<std::string> {};

TEST_P(BadControlLine, IsRefusedWithAReason) {
    const auto parsed = parseControl(GetParam());
    EXPECT_FALSE(parsed.command.has_value());
    EXPECT_NE(parsed.error, "");
}

// The refused counts include 0 and 1001, and "2x" shows that a number with a tail is not cut to 2.
// "raw 0" is half a byte, "RING" shows that case matters, and "answer" refuses silence and ask,
// which "preset" takes.
INSTANTIATE_TEST_SUITE_P(Lines, BadControlLine,
                         testing::Values("bogus", "ring 0", "ring x", "ring 2x", "ring 1001", "answer",
                                         "answer silence", "answer ask", "preset loud", "raw", "raw 0",
                                         "raw zz", "status now", "quit please", "plug in", "RING"));

TEST(ControlLine, BlankIsNoCommandAndNoError) {
    for (const auto* line : {"", "   ", "\t"}) {
        const auto parsed = parseControl(line);
        EXPECT_FALSE(parsed.command.has_value());
        EXPECT_EQ(parsed.error, "");
    }
}

// A newline inside the detail becomes "; ", because a client that reads up to the first newline
// would take the remainder for its next reply.
TEST(Reply, IsOneLine) {
    EXPECT_EQ((Reply{true, ""}.toLine()), "ok");
    EXPECT_EQ((Reply{true, "state=command"}.toLine()), "ok state=command");
    EXPECT_EQ((Reply{false, "no call"}.toLine()), "error no call");
    EXPECT_EQ((Reply{true, "a\nb"}.toLine()), "ok a; b");
}

// "sta" has no LF yet, so it is held until the next feed completes it as "status". An empty line
// is handed out too, and finish gives the unterminated rest once, then none.
TEST(LineSplitter, CutsAtLfAndDropsCr) {
    LineSplitter lines;
    EXPECT_EQ(lines.feed("ring 3\nsta"), std::vector<std::string>{"ring 3"});
    EXPECT_EQ(lines.feed("tus\r\n\nquit"), (std::vector<std::string>{"status", ""}));
    EXPECT_EQ(lines.finish(), "quit");
    EXPECT_EQ(lines.finish(), std::nullopt);
}

}  // namespace
}  // namespace modemsim
