/*
 * Recognises a caller-ID line by its head: a known key in either case, optional spaces or tabs,
 * then "=". ClassifyCallerIdHead judges a line that is still growing, and ParseCallerIdLine puts a
 * finished one through the same check before splitting it, so both agree on what counts.
 */
#include "comm/CallerIdLine.h"

#include <algorithm>
#include <array>

#include "components/TextHelpers.h"

namespace zonbel {

namespace {

constexpr std::array<std::string_view, 11> kKeys{"DATE", "TIME", "NMBR", "NAME", "MESG", "DDN_NMBR",
                                                 "ANID", "USER", "PASS", "CDID", "NDID"};

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsKnownKey(std::string_view upperKey) {
  return std::find(kKeys.begin(), kKeys.end(), upperKey) != kKeys.end();
}

bool StartsSomeKey(std::string_view upperStart) {
  return std::any_of(kKeys.begin(), kKeys.end(),
                     [&](std::string_view key) { return key.starts_with(upperStart); });
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::span<const std::string_view> CallerIdKeys() { return kKeys; }

// Needs the text from the line's very start: when it is empty or begins with a blank, there is no
// key and the answer is NotOne.
CallerIdHead ClassifyCallerIdHead(std::string_view lineStart) {
  std::size_t keyEnd = 0;
  while (keyEnd < lineStart.size() && IsKeyChar(lineStart[keyEnd])) ++keyEnd;
  if (keyEnd == 0) return CallerIdHead::NotOne;
  std::string key = AsciiUpper(std::string(lineStart.substr(0, keyEnd)));
  // Until something follows the key, a prefix is enough: "N" is Partial through NMBR, NAME and
  // NDID, but "NO" begins no key and is NotOne at once.
  if (keyEnd == lineStart.size())
    return StartsSomeKey(key) ? CallerIdHead::Partial : CallerIdHead::NotOne;
  if (!IsKnownKey(key)) return CallerIdHead::NotOne;
  std::size_t at = keyEnd;
  while (at < lineStart.size() && IsBlank(lineStart[at])) ++at;
  if (at == lineStart.size()) return CallerIdHead::Partial;
  return lineStart[at] == '=' ? CallerIdHead::Complete : CallerIdHead::NotOne;
}

std::optional<CallerIdLine> ParseCallerIdLine(std::string_view line) {
  // Only the first "=" divides the line: "NAME = A=B" gives "NAME" and "A=B".
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos ||
      ClassifyCallerIdHead(line.substr(0, equals + 1)) != CallerIdHead::Complete)
    return std::nullopt;
  std::string key(TrimBlanks(line.substr(0, equals)));
  return CallerIdLine{AsciiUpper(std::move(key)), std::string(TrimBlanks(line.substr(equals + 1)))};
}

}  // namespace zonbel
