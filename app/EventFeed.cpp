#include "app/EventFeed.h"

namespace zonbel {

EventFeed::EventFeed(EventLoop& loop, const std::string& program, EventFeedOutputs outputs)
    : out_(std::move(outputs)) {
  if (program.empty()) return;
  program_ = std::make_unique<EventProgram>(loop, program, [this](const EventTroubleReport& r) {
    if (out_.standardError) out_.standardError(r.detail);
    if (out_.logQuietly) out_.logQuietly(r.logMessage);
  });
}

void EventFeed::lineAdded(const std::string& message, const std::string& line) {
  if (program_) program_->run({message, line, caller_});
}

std::string EventFeed::callerReported(const CallerId& id) {
  caller_ = id.text();
  return "Caller " + caller_;
}

}  // namespace zonbel
