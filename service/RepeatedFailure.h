#pragma once
// The headless program's failure lines. A port that will not open is tried every 30 seconds
// and fails the same way each time, and the same failure comes again by other roads (the
// five-minute confirm, a reload): in the journal a failure is told once, then once an hour
// while it lasts, whatever road brings it; one rule, keyed by the failure's text. The end of
// the port's failures is told when it opens. Elsewhere (quiet off) every line passes at once,
// as it always has.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "components/EventLoop.h"
#include "service/JournalOutput.h"

namespace zonbel {

class RepeatedFailure {
 public:
  using Sink = std::function<void(Priority priority, std::string_view line)>;
  static constexpr Millis kTellAgainAfter{3600 * 1000};
  // Texts remembered at most; beyond, the one told longest ago is forgotten first.
  static constexpr std::size_t kTextsKept = 64;

  // `device`: the device the port was tried on, for the line that tells the end.
  RepeatedFailure(EventLoop& loop, Sink out, bool quiet, std::function<std::string()> device);

  // A try of the OK command, and its end with whether the line is now watched.
  void tryBegins() {}
  void tryEnded(bool watching);
  // A failure line, told unless the same text was told within the hour.
  void line(std::string_view text);

 private:
  void forgetOldest();

  EventLoop& loop_;
  Sink out_;
  bool quiet_;
  std::function<std::string()> device_;
  std::map<std::string, Millis, std::less<>> toldAt_;  // each text told, and when
  int failedTries_ = 0;
};

}  // namespace zonbel
