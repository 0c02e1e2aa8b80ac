#include "comm/WholeLineReply.h"

#include <cctype>

#include "comm/ModemCommands.h"

namespace zonbel {

namespace {

bool EndsLine(char c) { return c == '\r' || c == '\n'; }

// A line longer than this is no reply, so no more of it needs keeping.
constexpr std::size_t kKept = ModemCommands::ErrorMsg.size() + 1;

}  // namespace

void WholeLineReply::start() {
  looking_ = true;
  answered_ = false;
  begunBefore_ = !line_.empty();
}

void WholeLineReply::stop() { looking_ = false; }

void WholeLineReply::add(std::string_view data) {
  for (char c : data) {
    if (EndsLine(c)) {
      lineEnded();
    } else if (line_.size() < kKept) {
      line_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
}

void WholeLineReply::lineEnded() {
  if (looking_ && !begunBefore_ &&
      (line_ == ModemCommands::OkMsg || line_ == ModemCommands::ErrorMsg))
    answered_ = true;
  begunBefore_ = false;
  line_.clear();
}

}  // namespace zonbel
