#include "CallLog.h"

#include "calllog/LogLine.h"
#include "components/TextHelpers.h"

namespace zonbel {

std::string_view CallLog::timeTextNow() {
  const std::time_t second = clock_.wallTime();
  if (second == textSecond_) return timeText_;
  const std::tm local = clock_.localTime();
  timeText_ = TimeText(local);
  // Kept for this second only if the broken-down time was read within it.
  textSecond_ = clock_.wallTime() == second ? second : -1;
  return timeText_;
}

void CallLog::AddLogEntry(std::string_view message) {
  ComposeLogLine(line_, timeTextNow(), message);
  lines_.Add(line_);
  if (onLineAdded) onLineAdded(lines_[lines_.Count() - 1]);
}

}  // namespace zonbel
