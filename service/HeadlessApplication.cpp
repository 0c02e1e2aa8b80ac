/*
 * Flattens each message box to one line and hands it to the sink installed at that moment,
 * dropping caption and icon.
 */
#include "service/HeadlessApplication.h"

namespace zonbel {

HeadlessApplication::HeadlessApplication(EventLoop& loop, std::string exeName, LineSink errorLines)
    : loop_(loop), exeName_(std::move(exeName)), errorLines_(std::move(errorLines)) {}

std::string OneLine(const std::string& text) {
  std::string line;
  bool inBreak = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      inBreak = true;
      continue;
    }
    // The space waits for the next ordinary character, so breaks at either end vanish:
    // "\nA\r\n\r\nB\n" gives "A B".
    if (inBreak && !line.empty()) line += ' ';
    inBreak = false;
    line += c;
  }
  return line;
}

void HeadlessApplication::MessageBox(const std::string& text, const std::string&, MessageIcon) {
  std::string device = device_ ? device_() : std::string();
  std::string line = device.empty() ? OneLine(text) : device + ": " + OneLine(text);
  if (errorLines_) errorLines_(line);
}

void HeadlessApplication::ShowModal(Form&) {}

}  // namespace zonbel
