#include "CallLog.h"

#include "calllog/LogLine.h"

namespace zonbel {

void CallLog::AddLogEntry(std::string_view message) {
  lines_.Add(LogLine(clock_.localTime(), message));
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
