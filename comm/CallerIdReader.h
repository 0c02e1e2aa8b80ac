#pragma once
// The modem layer's reader of caller ID: it passes what the modem sends on to the reply
// search without the caller-ID lines, and collects those lines into one report per call.
// A report ends at the first other line (the ring that follows it) or after CallerIdQuiet
// without another caller-ID line (a caller who hung up after the first ring).
#include <functional>
#include <string_view>

#include "comm/CallerId.h"
#include "comm/CallerIdFilter.h"
#include "comm/ModemTicks.h"
#include "components/EventLoop.h"
#include "components/OneShotTimer.h"

namespace zonbel {

namespace ModemTiming {
// How long a report may pause between two of its lines (about 1 s).
inline constexpr Ticks CallerIdQuiet{18};
}  // namespace ModemTiming

class CallerIdReader {
 public:
  CallerIdReader(EventLoop& loop, std::function<void(std::string_view)> replyData,
                 std::function<void(CallerId)> reported);

  void received(std::string_view data) { filter_.feed(data); }
  void forgetHeldText() { filter_.forgetHeldText(); }
  // The line closed or the modem layer stopped: a report not yet ended is dropped.
  void reset();
  std::size_t held() const { return filter_.held(); }

 private:
  void otherData(std::string_view data);
  void callerIdLine(const CallerIdLine& line);
  void endReport();

  std::function<void(std::string_view)> replyData_;
  std::function<void(CallerId)> reported_;
  CallerIdFilter filter_;
  CallerIdReport report_;
  OneShotTimer quiet_;
};

}  // namespace zonbel
