#include "comm/CallerId.h"

#include <utility>

namespace zonbel {

namespace {

// "O" and "P" stand for a number or name the network does not give: out of area, private.
std::string Shown(std::string_view value, std::size_t longest) {
  if (value == "O" || value == "o") return "Out Of Area";
  if (value == "P" || value == "p") return "Private";
  std::string shown(value.substr(0, longest));
  for (char& c : shown)
    if (c < 0x20 || c > 0x7e) c = '?';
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
  }
  else if (line.key == "NAME")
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
