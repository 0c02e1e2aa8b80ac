#pragma once
// The settings record: the six settings and two reserved regions, field for field the layout
// of ZONBEL.CFG (112 bytes, little-endian, unaligned, no padding).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zonbel {

struct SettingsRecord {
  std::array<char, 42> CfgNumber{};        // pager number: at most 41 characters and a zero
  std::array<char, 15> CfgSend{};          // message: at most 14 characters and a zero
  std::int32_t CfgSeconds = 0;             // seconds to delay after dialing
  std::int32_t CfgMinutes = 0;             // minutes to wait before dialing
  std::int32_t CfgComPort = 0;             // serial port number
  std::array<std::uint8_t, 14> CfgReserved1{};  // carried through untouched
  std::array<std::uint8_t, 25> CfgReserved2{};  // carried through untouched
  std::int32_t CfgRings = 0;               // rings to trigger the countdown

  bool operator==(const SettingsRecord&) const = default;
};

constexpr std::size_t kConfigFileSize = 112;
using ConfigBytes = std::array<std::uint8_t, kConfigFileSize>;

// The built-in values: 853-1212, 999-Time, 15 s, 5 min, port 2, 2 rings, zero reserved bytes.
SettingsRecord DefaultSettings();

// A text field's value: the bytes before its first zero, or all of them when it has none.
template <std::size_t N>
std::string TextOf(const std::array<char, N>& field) {
  std::string_view bytes(field.data(), N);
  return std::string(bytes.substr(0, bytes.find('\0')));
}

// Puts `text` and a zero at the start of the field; the bytes after the zero stay as they are.
// A text longer than the field holds is cut to N - 1 characters.
template <std::size_t N>
void SetText(std::array<char, N>& field, std::string_view text) {
  std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(field.data(), length);
  field[length] = '\0';
}

// The program-wide values that outlive any window: the record and its change flag. One
// instance lives for the whole run; tests make their own.
struct ProgramWide {
  SettingsRecord Settings = DefaultSettings();
  bool SettingsChanged = false;
};

}  // namespace zonbel
