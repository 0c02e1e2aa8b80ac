/*
 * Bytes from the program come in through the wire's responder, gather in line_ until a carriage
 * return, and each complete line picks the scripted reply that goes back at once or from a loop
 * timer.
 */
#include "tests/support/ScriptedModem.h"

namespace zonbel::test {

ScriptedModem::ScriptedModem(EventLoop& loop, MemoryWire& wire) : loop_(loop), wire_(wire) {
  wire_.responder = [this](std::string_view bytes) { received(bytes); };
}

void ScriptedModem::received(std::string_view bytes) {
  if (echo) wire_.deliver(bytes);
  for (char byte : bytes) {
    if (byte != '\r') {
      line_.push_back(byte);
      continue;
    }
    commandLine(line_);
    line_.clear();
  }
}

void ScriptedModem::commandLine(const std::string& line) {
  // The dial prefix and "AT" are tested first, so an otherReplies entry for either is not looked
  // up.
  if (line.rfind("ATDT", 0) == 0)
    answer(dialReply, dialReplyDelay);
  else if (line == "AT")
    answer(atReply, atReplyDelay);
  else if (auto other = otherReplies.find(line); other != otherReplies.end())
    wire_.deliver(other->second);
}

void ScriptedModem::answer(const std::optional<std::string>& reply, Millis delay) {
  if (!reply) return;
  if (delay == Millis(0)) {
    wire_.deliver(*reply);
    return;
  }
  loop_.startTimer(delay, false, [this, text = *reply] { wire_.deliver(text); }, "modem reply");
}

}  // namespace zonbel::test
