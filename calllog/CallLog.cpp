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
  dropBeyondLimit();
  if (onLineAdded) onLineAdded(lines_[lines_.Count() - 1]);
}

void CallLog::setLineLimit(std::size_t maxLines) {
  lineLimit_ = maxLines;
  dropBeyondLimit();
}

void CallLog::dropBeyondLimit() {
  if (lineLimit_ == 0 || lines_.Count() <= lineLimit_) return;
  // The list only grows: the lines kept go to a list of their own, and the old store goes.
  StringList kept;
  for (std::size_t i = lines_.Count() - lineLimit_; i < lines_.Count(); ++i) kept.Add(lines_[i]);
  lines_ = std::move(kept);
}

}  // namespace zonbel
