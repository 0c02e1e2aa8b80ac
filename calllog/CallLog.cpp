#include "CallLog.h"

#include "calllog/LogLine.h"

namespace zonbel {

void CallLog::AddLogEntry(std::string_view message) {
  lines_.Add(LogLine(clock_.localTime(), message));
  if (onLineAdded) onLineAdded(lines_[lines_.Count() - 1]);
}

}  // namespace zonbel
