/*
 * Checks how command line arguments become an Options value, or an error text when they can't be
 * accepted. Accepted command lines are compared with the default options plus the one change they
 * should cause, while refused ones need only give some error. The defaults themselves are pinned
 * by a separate test, because the comparison would not notice if they changed.
 */
#include "options.hpp"

#include <gtest/gtest.h>

namespace modemsim {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string_view>;

// Taking a vector lets the tests pass a plain braced list.
ParsedOptions parse(const Args& args) { return parseOptions(args); }

struct GoodCase {
    Args args;
    Options expected;
};

void PrintTo(const GoodCase& c, std::ostream* out) { *out << testing::PrintToString(c.args); }

// Starts from the defaults, so a case names only what differs. The parameter is a plain function
// pointer, so the lambdas passed in can't capture anything.
Options with(void (*change)(Options&)) {
    Options options;
    change(options);
    return options;
}

class GoodOptions : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodOptions, Parse) {
    const auto parsed = parse(GetParam().args);
    EXPECT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.help);
    // Compares the options as a whole, so that a side effect on another setting can show up too.
    EXPECT_TRUE(parsed.options == GetParam().expected);
}

// --link-dir and --com combine into one path in either order: "/x" and 3 give "/x/COM3". Values
// may follow "=" or come as the next argument. A dial delay of 0 is allowed.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, GoodOptions,
    testing::Values(
        GoodCase{{}, Options{}},
        GoodCase{{"--link", "/x/COM2"}, with([](Options& o) { o.linkPath = "/x/COM2"; })},
        GoodCase{{"--link-dir", "/x", "--com", "2"}, with([](Options& o) { o.linkPath = "/x/COM2"; })},
        GoodCase{{"--com=3", "--link-dir=/x"}, with([](Options& o) { o.linkPath = "/x/COM3"; })},
        GoodCase{{"--dial", "busy"}, with([](Options& o) { o.engine.dialOutcome = DialOutcome::Busy; })},
        GoodCase{{"--dial=ask"}, with([](Options& o) { o.engine.dialOutcome = DialOutcome::Ask; })},
        GoodCase{{"--dial", "noanswer"},
                 with([](Options& o) { o.engine.dialOutcome = DialOutcome::NoAnswer; })},
        GoodCase{{"--dial-delay-ms", "0"}, with([](Options& o) { o.engine.dialDelay = 0ms; })},
        GoodCase{{"--ring-interval-ms", "50"}, with([](Options& o) { o.engine.ringInterval = 50ms; })},
        GoodCase{{"--transcript", "t.log", "--control", "ctl"}, with([](Options& o) {
                     o.transcriptPath = "t.log";
                     o.controlPath = "ctl";
                 })},
        GoodCase{{"--no-stdin"}, with([](Options& o) { o.readStdin = false; })},
        GoodCase{{"--daemon"}, with([](Options& o) { o.readStdin = false; })},
        GoodCase{{"--plain"}, with([](Options& o) { o.plain = true; })}));

TEST(Options, HaveTheDocumentedDefaults) {
    const Options options;
    EXPECT_EQ(options.engine.dialOutcome, DialOutcome::Silence);
    EXPECT_EQ(options.engine.dialDelay, 2000ms);
    EXPECT_EQ(options.engine.ringInterval, 6000ms);
    EXPECT_TRUE(options.readStdin);
}

// Help is recognised after other options as well.
TEST(Options, AskForHelp) {
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--dial", "busy", "--help"}).help);
}

class BadOptions : public testing::TestWithParam<Args> {};

TEST_P(BadOptions, AreRefused) { EXPECT_NE(parse(GetParam()).error, ""); }

// --link-dir and --com need each other and can't be mixed with --link. Port numbers and ring
// intervals start above 0, times are bare numbers without a unit, and a plain switch takes no
// value.
INSTANTIATE_TEST_SUITE_P(CommandLines, BadOptions,
                         testing::Values(Args{"--bogus"}, Args{"ring"}, Args{"--link"},
                                         Args{"--dial", "loud"}, Args{"--com", "2"}, Args{"--link-dir", "/x"},
                                         Args{"--link-dir", "/x", "--com", "0"},
                                         Args{"--link", "/a", "--link-dir", "/x", "--com", "1"},
                                         Args{"--ring-interval-ms", "0"}, Args{"--dial-delay-ms", "-1"},
                                         Args{"--dial-delay-ms", "2s"}, Args{"--plain=yes"}));

}  // namespace
}  // namespace modemsim
