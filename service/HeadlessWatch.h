#pragma once
// What the headless program does in place of a user: it passes on each call-log line as the
// log window would show it, presses OK at once, and presses it again every 30 seconds for as
// long as the line is not being watched (a modem not yet plugged in, a port in use). With no
// window to show it, the log keeps only its last lines, in a bounded queue of its own (each
// line costs the same however full it is); every line has gone out already.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "app/TForm1.h"
#include "components/EventLoop.h"

namespace zonbel {

class HeadlessWatch {
 public:
  using LineSink = std::function<void(std::string_view line)>;
  static constexpr Millis kRetryInterval{30000};
  static constexpr std::size_t kLogLinesKept = 1000;

  // `logLines` gets every call-log line, those written before now first.
  HeadlessWatch(EventLoop& loop, TForm1& form, LineSink logLines);
  ~HeadlessWatch();
  HeadlessWatch(const HeadlessWatch&) = delete;
  HeadlessWatch& operator=(const HeadlessWatch&) = delete;

  // The first OK, once the event loop runs.
  void start();
  // OK again now (the settings changed the port), not at the next retry.
  void confirmAgain();
  // Run around each OK: before it, and after it with whether the line is now watched.
  void setAroundEachOk(std::function<void()> before, std::function<void(bool watching)> after) {
    beforeOk_ = std::move(before);
    afterOk_ = std::move(after);
  }
  // The log's last lines, oldest first.
  const std::deque<std::string>& lines() const { return kept_; }

 private:
  void lineAdded(std::string_view line);
  void confirm();
  void retryLater();

  EventLoop& loop_;
  TForm1& form_;
  LineSink logLines_;
  std::deque<std::string> kept_;
  EventLoop::TimerId retry_ = 0;
  std::function<void()> beforeOk_;
  std::function<void(bool watching)> afterOk_;
};

}  // namespace zonbel
