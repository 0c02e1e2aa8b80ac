#include "LogLine.h"

#include "components/TextHelpers.h"

namespace zonbel {

std::string LogLine(const std::tm& local, std::string_view message) {
  std::string line;
  line.reserve(27 + kLongestLogMessage);
  line += ' ';
  line += TimeText(local);
  line += "  ";
  line += message.substr(0, kLongestLogMessage);
  return line;
}

}  // namespace zonbel
