/*
 * Stateless conversions of numbers, field text, times, letter case and paths, with a defined
 * result even for empty text or out-of-range time fields.
 */
#include "TextHelpers.h"

#include <cstdio>

namespace zonbel {

// Reading stops at the first non-digit: " -12x" gives -12, and text with no leading number gives
// 0.
std::int32_t NumberFromText(std::string_view text) {
  std::size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;  // unsigned, so that an overflow wraps instead of being undefined
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::string ReadFieldText(std::string_view text, std::size_t bufferSize) {
  // With 0, bufferSize - 1 would wrap to the largest size and let the whole text through.
  if (bufferSize == 0) return {};
  return std::string(text.substr(0, bufferSize - 1));
}

std::string TimeText(const std::tm& local) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Kept to four digits: a tm_year of -1901 gives -1, then 9999.
  long year = (static_cast<long>(local.tm_year) + 1900) % 10000;
  if (year < 0) year += 10000;
  char text[32];
  // The double remainder keeps a negative index inside its table: a tm_wday of -1 gives 6, "Sat".
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04ld",
                kDays[((local.tm_wday % 7) + 7) % 7], kMonths[((local.tm_mon % 12) + 12) % 12],
                local.tm_mday % 100, local.tm_hour % 100, local.tm_min % 100, local.tm_sec % 100,
                year);
  return text;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string AsciiUpper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The root keeps its slash: "/a" gives "/", where cutting at the slash would leave nothing.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace zonbel
