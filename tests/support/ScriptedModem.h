#pragma once
// The far end of the in-memory wire: a Hayes modem that a test scripts. It sees each command
// line the program sends (up to the carriage return), may echo like a real modem, and answers
// "AT", a dial and any other command line with the texts the test chose.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "comm/MemoryWire.h"
#include "components/EventLoop.h"

namespace zonbel::test {

class ScriptedModem {
 public:
  ScriptedModem(EventLoop& loop, MemoryWire& wire);
  ~ScriptedModem() { wire_.responder = nullptr; }
  ScriptedModem(const ScriptedModem&) = delete;
  ScriptedModem& operator=(const ScriptedModem&) = delete;

  bool echo = false;
  // What "AT" gets, and after how long; nullopt keeps the modem silent.
  std::optional<std::string> atReply = "\r\nOK\r\n";
  Millis atReplyDelay{0};
  // What a dial gets, and after how long; nullopt keeps it silent (the call rings out).
  std::optional<std::string> dialReply;
  Millis dialReplyDelay{0};
  // What other command lines get, at once ("AT+VCID=1" -> OK); any other line gets nothing.
  std::map<std::string, std::string> otherReplies;

 private:
  void received(std::string_view bytes);
  void commandLine(const std::string& line);
  void answer(const std::optional<std::string>& reply, Millis delay);

  EventLoop& loop_;
  MemoryWire& wire_;
  std::string line_;
};

}  // namespace zonbel::test
