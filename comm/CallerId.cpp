#include "comm/CallerId.h"

#include <utility>

namespace zonbel {

namespace {

// The control characters of code page 1252's range: below the space, DEL, and 80 to 9F as
// ISO 8859-1 has them. The letters above (A0-FF) stay as the modem sent them.
bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0);
}

// "O" and "P" stand for a number or name the network does not give: out of area, private.
std::string Shown(std::string_view value, std::size_t longest) {
  if (value == "O" || value == "o") return "Out Of Area";
  if (value == "P" || value == "p") return "Private";
  std::string shown(value.substr(0, longest));
  for (char& c : shown)
    if (IsControl(static_cast<unsigned char>(c))) c = '?';
  return shown;
}

}  // namespace

std::string CallerId::text() const {
  if (number.empty()) return name;
  if (name.empty() || name == number) return number;
  return number + " " + name;
}

void CallerIdReport::add(const CallerIdLine& line) {
  started_ = true;
  if (line.key == "NMBR") {
    id_.number = Shown(line.value, kLongestCallerNumber);
    id_.withheld = line.value == "P" || line.value == "p"   ? Withheld::Private
                   : line.value == "O" || line.value == "o" ? Withheld::OutOfArea
                                                            : Withheld::No;
  } else if (line.key == "NAME")
    id_.name = Shown(line.value, kLongestCallerName);
  else if (line.key == "DATE")
    id_.date = Shown(line.value, 4);
  else if (line.key == "TIME")
    id_.time = Shown(line.value, 4);
}

CallerId CallerIdReport::take() {
  started_ = false;
  return std::exchange(id_, {});
}

}  // namespace zonbel
