#pragma once
// What a call-log line sets going beyond the log: the user's event program (--on-event) with
// the line, and who the call now being handled came from. The caller is known from the
// modem's caller-ID report until the line watch says the call is over.
#include <functional>
#include <memory>
#include <string>

#include "comm/CallerId.h"
#include "components/EventLoop.h"
#include "notify/EventProgram.h"

namespace zonbel {

struct EventFeedOutputs {
  // Adds a line to the call log without feeding it back here (the program's own troubles).
  std::function<void(const std::string& message)> logQuietly;
  // One line on standard error.
  std::function<void(const std::string& text)> standardError;
};

class EventFeed {
 public:
  // An empty `program` runs nothing.
  EventFeed(EventLoop& loop, const std::string& program, EventFeedOutputs outputs);

  void lineAdded(const std::string& message, const std::string& line);
  // The log message for a caller the modem reported: "Caller 2220002222 Modem B".
  std::string callerReported(const CallerId& id);
  void callOver() { caller_.clear(); }

  const std::string& caller() const { return caller_; }
  EventProgram* program() { return program_.get(); }

 private:
  EventFeedOutputs out_;
  std::unique_ptr<EventProgram> program_;
  std::string caller_;
};

}  // namespace zonbel
