/*
 * Keeps one repeating loop timer in step with the interval, the enabled flag and the handler: the
 * setters store a value and update() then starts or stops the timer.
 */
#include "TTimer.h"

#include "ScopedValue.h"

namespace zonbel {

TTimer::TTimer(EventLoop& loop, std::string name, unsigned intervalMs, bool enabled)
    : loop_(loop), name_(std::move(name)), interval_(intervalMs), enabled_(enabled) {}

TTimer::~TTimer() { stop(); }

void TTimer::setInterval(unsigned intervalMs) {
  if (intervalMs == interval_) return;
  interval_ = intervalMs;
  // Needed first, because update() leaves a timer that is already on as it is.
  stop();
  update();
}

void TTimer::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled_) stop();
  update();
}

void TTimer::setOnTimer(std::function<void()> handler) {
  bool had = static_cast<bool>(onTimer_);
  onTimer_ = std::move(handler);
  // Replacing one handler by another keeps the running period; only gaining or losing one changes
  // the timer.
  if (had != static_cast<bool>(onTimer_)) {
    stop();
    update();
  }
}

void TTimer::update() {
  bool wanted = enabled_ && interval_ != 0 && onTimer_;
  if (!wanted) {
    stop();
  } else if (timerId_ == 0) {
    timerId_ = loop_.startTimer(Millis(interval_), true, [this] { tick(); }, name_);
  }
}

void TTimer::stop() {
  if (timerId_ == 0) return;
  loop_.stopTimer(timerId_);
  timerId_ = 0;
}

void TTimer::tick() {
  if (inHandler_ || !onTimer_) return;
  ScopedValue inHandler(inHandler_, true);
  auto handler = onTimer_;  // the handler may replace itself while it runs
  handler();
}

}  // namespace zonbel
