#include "service/HeadlessWatch.h"

namespace zonbel {

HeadlessWatch::HeadlessWatch(EventLoop& loop, TForm1& form, LineSink logLines)
    : loop_(loop), form_(form), logLines_(std::move(logLines)) {
  if (!form_.CallLog) return;
  const StringList& lines = form_.CallLog->Lines();
  for (std::size_t i = 0; i < lines.Count(); ++i) lineAdded(lines[i]);
  form_.CallLog->onLineAdded = [this](std::string_view line) { lineAdded(line); };
  // The call log itself keeps its newest line only (the events read it); the rest is here.
  form_.CallLog->setLineLimit(1);
}

HeadlessWatch::~HeadlessWatch() {
  if (retry_ != 0) loop_.stopTimer(retry_);
  if (form_.CallLog) form_.CallLog->onLineAdded = nullptr;
}

void HeadlessWatch::lineAdded(std::string_view line) {
  if (kept_.size() == kLogLinesKept) kept_.pop_front();
  kept_.emplace_back(line);
  if (logLines_) logLines_(line);
}

void HeadlessWatch::start() {
  loop_.post([this] { confirm(); }, "headless OK");
}

void HeadlessWatch::confirmAgain() {
  if (retry_ != 0) loop_.stopTimer(retry_);
  retry_ = 0;
  start();
}

void HeadlessWatch::confirm() {
  // A failure is shown (on standard error) by the dispatch point; then the retry is set.
  if (beforeOk_) beforeOk_();
  loop_.dispatch([this] { form_.BitBtn2Click(); });
  if (afterOk_) afterOk_(form_.Watching);
  if (!form_.Watching && !loop_.quitRequested() && retry_ == 0) retryLater();
}

void HeadlessWatch::retryLater() {
  retry_ = loop_.startTimer(
      kRetryInterval, false,
      [this] {
        retry_ = 0;
        confirm();
      },
      "headless OK again");
}

}  // namespace zonbel
