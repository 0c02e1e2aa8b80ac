#pragma once
// The modem's answer to the init command, when it is not OK: told once for the whole run
// (each arming sends the command again), on standard error and as a call-log message;
// watching goes on without it.
#include <optional>
#include <string>

#include "calllog/EventKind.h"
#include "comm/ApdModem.h"

namespace zonbel {

class ModemInitReport {
 public:
  struct Told {
    EventKind kind;             // InitRefused, InitUnanswered
    std::string logMessage;     // "Modem Init Refused"
    std::string standardError;  // names the command and what the modem did
  };
  // Empty once this answer has been told.
  std::optional<Told> failed(InitAnswer answer, const std::string& command);

 private:
  bool toldError_ = false;
  bool toldNone_ = false;
};

}  // namespace zonbel
