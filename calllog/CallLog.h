#pragma once
// The call log: the in-memory list of time-stamped lines, one per notable event. It only
// grows, is never written to disk and ends with the process.
#include <functional>
#include <string_view>

#include "components/EventLoop.h"
#include "components/StringList.h"

namespace zonbel {

class CallLog {
 public:
  explicit CallLog(const EventLoop& clock) : clock_(clock) {}
  // Appends the line for `message`, stamped with the local wall-clock time now.
  void AddLogEntry(std::string_view message);
  const StringList& Lines() const { return lines_; }

  // Told of each line as it is added (the headless program prints it).
  std::function<void(std::string_view line)> onLineAdded;

 private:
  const EventLoop& clock_;
  StringList lines_;
};

}  // namespace zonbel
