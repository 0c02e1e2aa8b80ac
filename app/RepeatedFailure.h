#pragma once
// The failure lines of the headless program's tries of the OK command. A port that will not
// open is tried every 30 seconds and fails the same way each time: in the journal such a
// failure is told once, then once an hour while it lasts, and its end is told when the port
// opens. Elsewhere (quiet off) every line passes at once, as it always has.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/JournalOutput.h"
#include "components/EventLoop.h"

namespace zonbel {

class RepeatedFailure {
 public:
  using Sink = std::function<void(Priority priority, std::string_view line)>;
  static constexpr Millis kTellAgainAfter{3600 * 1000};

  // `device`: the device the port was tried on, for the line that tells the end.
  RepeatedFailure(EventLoop& loop, Sink out, bool quiet, std::function<std::string()> device);

  void tryBegins();
  // A failure line; outside a try it passes at once.
  void line(std::string_view text);
  void tryEnded(bool watching);

 private:
  void tell(const std::vector<std::string>& lines);

  EventLoop& loop_;
  Sink out_;
  bool quiet_;
  std::function<std::string()> device_;
  bool inTry_ = false;
  std::vector<std::string> lines_;  // this try's
  std::vector<std::string> told_;   // the failure last told
  Millis toldAt_{0};
  int failedTries_ = 0;
};

}  // namespace zonbel
