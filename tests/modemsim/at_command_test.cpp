/*
 * Runs parseAtLine over a table of lines and checks whether each is taken as a command, which text
 * comes back and which dial string is cut from it. Each row carries a line with its expected
 * results; one parameterised test body judges the rows, and the row's printer makes a failing one
 * readable.
 */
#include "at_command.hpp"

#include <gtest/gtest.h>

namespace modemsim {
namespace {

struct LineCase {
    std::string line;
    std::optional<std::string> text;  // none: not a command
    // None when the command does not dial; a bare ATD does dial, with nothing after it, so that
    // row expects an empty string instead.
    std::optional<std::string> dial;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << '"' << c.line << '"'; }

class AtLine : public testing::TestWithParam<LineCase> {};

TEST_P(AtLine, IsReadLikeAHayesModem) {
    const auto& c = GetParam();
    const auto command = parseAtLine(c.line);
    ASSERT_EQ(command.has_value(), c.text.has_value()) << c.line;
    // A refused line has no text or dial string, and reading through the empty optional would be
    // undefined.
    if (!command) return;
    EXPECT_EQ(command->text, *c.text);
    EXPECT_EQ(command->dialString, c.dial);
}

// The text keeps its case while the dial string loses the T or P: atdt555 gives the text atdt555
// and the dial string 555.
INSTANTIATE_TEST_SUITE_P(
    Lines, AtLine,
    testing::Values(LineCase{"AT", "AT", std::nullopt}, LineCase{"at", "at", std::nullopt},
                    LineCase{"aT", "aT", std::nullopt}, LineCase{"ATZ", "ATZ", std::nullopt},
                    LineCase{"ATE1Q0X1V1", "ATE1Q0X1V1", std::nullopt},
                    // The letter D of these commands is no dial.
                    LineCase{"AT&D2", "AT&D2", std::nullopt}, LineCase{"ATS7=60", "ATS7=60", std::nullopt},
                    LineCase{"AT+FCLASS=0", "AT+FCLASS=0", std::nullopt},
                    LineCase{"ATDT853-1212,,,,,,,999-1405", "ATDT853-1212,,,,,,,999-1405",
                             "853-1212,,,,,,,999-1405"},
                    LineCase{"ATD555", "ATD555", "555"}, LineCase{"ATDP555", "ATDP555", "555"},
                    LineCase{"atdt555", "atdt555", "555"}, LineCase{"ATX4DT555", "ATX4DT555", "555"},
                    LineCase{"AT&D2S7=60DT555", "AT&D2S7=60DT555", "555"},
                    LineCase{"AT+FCLASS=0;DT555", "AT+FCLASS=0;DT555", "555"}, LineCase{"ATD", "ATD", ""},
                    // Bytes before AT are line noise; a line without AT is no command.
                    LineCase{"xxATZ", "ATZ", std::nullopt}, LineCase{"", std::nullopt, std::nullopt},
                    LineCase{"A", std::nullopt, std::nullopt},
                    LineCase{"hello", std::nullopt, std::nullopt}));

}  // namespace
}  // namespace modemsim
