#include "comm/ModemNotation.h"

#include <optional>

#include "components/TextHelpers.h"

namespace zonbel {

namespace {

// The control character that "^" followed by `c` stands for, if any: upper-case code minus 64
// in 0..31. Bytes above 127 are never letters here, whatever the locale.
std::optional<char> ControlFor(char c) {
  int code = static_cast<unsigned char>(AsciiUpper(c)) - 64;
  if (code < 0 || code > 31) return std::nullopt;
  return static_cast<char>(code);
}

void AppendByte(std::vector<NotationStep>& steps, char byte) {
  if (steps.empty() || !std::holds_alternative<std::string>(steps.back()))
    steps.emplace_back(std::string());
  std::get<std::string>(steps.back()).push_back(byte);
}

}  // namespace

std::vector<NotationStep> ParseNotation(std::string_view text) {
  std::vector<NotationStep> steps;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '~') {
      steps.emplace_back(ModemTiming::TildeDelay);
      continue;
    }
    std::optional<char> control =
        (c == '^' && i + 1 < text.size()) ? ControlFor(text[i + 1]) : std::nullopt;
    if (control) ++i;
    AppendByte(steps, control.value_or(c));
  }
  return steps;
}

std::string NotationBytes(std::string_view text) {
  std::string bytes;
  for (const NotationStep& step : ParseNotation(text))
    if (const auto* piece = std::get_if<std::string>(&step)) bytes += *piece;
  return bytes;
}

}  // namespace zonbel
