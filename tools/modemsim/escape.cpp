/*
 * Makes arbitrary bytes readable on one line, byte by byte: a short escape where there is one, the
 * character itself if printable, else two hex digits.
 */
#include "escape.hpp"

namespace modemsim {
namespace {

void appendHex(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    // High half first: 0x1B gives 1 and then 11, so the text is \x1B.
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

void appendEscaped(std::string& out, char c) {
    switch (c) {
        case '\r': out += "\\r"; return;
        case '\n': out += "\\n"; return;
        case '\t': out += "\\t"; return;
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        default: break;
    }
    // Where char is signed, bytes from 0x80 up are negative; the cast keeps the table index in
    // appendHex between 0 and 15.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
        out += c;
    } else {
        appendHex(out, byte);
    }
}

}  // namespace

std::string escapeBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) appendEscaped(out, c);
    return out;
}

std::string quoted(std::string_view bytes) { return '"' + escapeBytes(bytes) + '"'; }

}  // namespace modemsim
