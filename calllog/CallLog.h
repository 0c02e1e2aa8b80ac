#pragma once
// The call log: the in-memory list of time-stamped lines, one per notable event. It only
// grows, unless a limit is set, is never written to disk and ends with the process.
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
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
  // Keeps only the last `maxLines` lines from now on (0: all of them). The program without a
  // window to show the log sets one, so that a flood of lines cannot grow memory without end.
  void setLineLimit(std::size_t maxLines);

  // Told of each line as it is added (the headless program prints it).
  std::function<void(std::string_view line)> onLineAdded;

 private:
  void dropBeyondLimit();
  // The time text of the wall second now: made once a second, however many lines it stamps.
  std::string_view timeTextNow();

  const EventLoop& clock_;
  StringList lines_;
  std::size_t lineLimit_ = 0;
  std::time_t textSecond_ = -1;
  std::string timeText_;
  std::string line_;  // the line being added: its room is kept from line to line
};

}  // namespace zonbel
