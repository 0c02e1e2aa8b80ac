/*
 * Checks the text forms of a record: the escaping of raw bytes, the one-line format with time, tag
 * and detail, and the friendlier terminal view. The line format relies on the same escapes, so its
 * expected strings repeat them. The terminal view is allowed to show nothing for a record.
 */
#include "record.hpp"
#include "escape.hpp"
#include "terminal_view.hpp"

#include <gtest/gtest.h>

namespace modemsim {
namespace {

using namespace std::chrono_literals;
using Kind = Record::Kind;

struct EscapeCase {
    std::string bytes;
    std::string text;
};

void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.text; }

class Escape : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, MakesBytesReadable) { EXPECT_EQ(escapeBytes(GetParam().bytes), GetParam().text); }

// The length is given for the string with the zero byte, as it would otherwise end at that byte.
// Bytes without a short escape become \x and two uppercase hex digits. Quotes and backslashes are
// escaped too, so that the text stays unambiguous inside quotes.
INSTANTIATE_TEST_SUITE_P(Bytes, Escape,
                         testing::Values(EscapeCase{"", ""}, EscapeCase{"AT\r", "AT\\r"},
                                         EscapeCase{"\r\nOK\r\n", "\\r\\nOK\\r\\n"}, EscapeCase{"\t", "\\t"},
                                         EscapeCase{std::string("\0\x01\x7f\xff", 4), "\\x00\\x01\\x7F\\xFF"},
                                         EscapeCase{"say \"hi\"", "say \\\"hi\\\""},
                                         EscapeCase{"a\\b", "a\\\\b"}));

Record record(Millis time, Kind kind, std::string detail) { return {time, kind, std::move(detail)}; }

struct LineCase {
    Record record;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.line; }

class RecordLine : public testing::TestWithParam<LineCase> {};

TEST_P(RecordLine, HasTimeTagAndDetail) { EXPECT_EQ(formatRecord(GetParam().record), GetParam().line); }

// Time is seconds with three digits of milliseconds, so 5 ms is "0.005", and an hour stays
// "3600.000" seconds. Rx and Tx details are quoted even when empty, which gives "\"\"". The other
// kinds are unquoted but still escaped, and an empty detail leaves just the tag with no space
// after it.
INSTANTIATE_TEST_SUITE_P(Records, RecordLine,
                         testing::Values(LineCase{record(12345ms, Kind::Rx, "AT\r"), "12.345 RX \"AT\\r\""},
                                         LineCase{record(5ms, Kind::Tx, "AT\r\r\nOK\r\n"),
                                                  "0.005 TX \"AT\\r\\r\\nOK\\r\\n\""},
                                         LineCase{record(0ms, Kind::Tx, ""), "0.000 TX \"\""},
                                         LineCase{record(100ms, Kind::Dial, "853-1212,,,,,,,999-1405"),
                                                  "0.100 DIAL 853-1212,,,,,,,999-1405"},
                                         LineCase{record(1000ms, Kind::Cancel, ""), "1.000 CANCEL"},
                                         LineCase{record(3600000ms, Kind::Ring, "2/5"), "3600.000 RING 2/5"},
                                         LineCase{record(7ms, Kind::Cmd, "ATD\x01"), "0.007 CMD ATD\\x01"}));

TEST(TerminalView, ShowsWhatAPersonNeeds) {
    const auto dial = renderForTerminal({1000ms, Kind::Dial, "853-1212,,,,999"}, false);
    ASSERT_TRUE(dial.has_value());
    // Looks for fragments only, so the rest of the wording and layout can change without breaking
    // the test.
    EXPECT_NE(dial->find("PROGRAM DIALS  853-1212,,,,999"), std::string::npos);
    // The view of a dial also has to tell the person which command answers it.
    EXPECT_NE(dial->find("answer busy"), std::string::npos);
    const auto rx = renderForTerminal({1000ms, Kind::Rx, "AT\r"}, false);
    ASSERT_TRUE(rx.has_value());
    EXPECT_NE(rx->find("program sent   \"AT\\r\""), std::string::npos);
    // Echo and the parsed command are already in what the program sent.
    EXPECT_EQ(renderForTerminal({1000ms, Kind::Tx, "AT\r"}, false), std::nullopt);
    EXPECT_EQ(renderForTerminal({1000ms, Kind::Cmd, "AT"}, false), std::nullopt);
}

}  // namespace
}  // namespace modemsim
