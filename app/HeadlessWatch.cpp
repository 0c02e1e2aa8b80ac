/*
 * Presses OK on the form in place of a user and, while the form is not watching, again after each
 * kRetryInterval; it also passes the call-log lines on to a sink.
 */
#include "app/HeadlessWatch.h"

namespace zonbel {

HeadlessWatch::HeadlessWatch(EventLoop& loop, TForm1& form, LineSink logLines)
    : loop_(loop), form_(form) {
  if (!form_.CallLog) return;
  const StringList& lines = form_.CallLog->Lines();
  // Lines logged before the hook is set would otherwise never reach the sink.
  for (std::size_t i = 0; i < lines.Count(); ++i) logLines(lines[i]);
  form_.CallLog->onLineAdded = std::move(logLines);
  form_.CallLog->setLineLimit(kLogLinesKept);
}

HeadlessWatch::~HeadlessWatch() {
  if (retry_ != 0) loop_.stopTimer(retry_);
  if (form_.CallLog) form_.CallLog->onLineAdded = nullptr;
}

void HeadlessWatch::start() {
  loop_.post([this] { confirm(); }, "headless OK");
}

void HeadlessWatch::confirm() {
  // A failure is shown (on standard error) by the dispatch point; then the retry is set.
  if (beforeOk_) beforeOk_();
  loop_.dispatch([this] { form_.BitBtn2Click(); });
  if (afterOk_) afterOk_(form_.Watching);
  if (!form_.Watching && !loop_.quitRequested()) retryLater();
}

void HeadlessWatch::retryLater() {
  retry_ = loop_.startTimer(
      kRetryInterval, false,
      [this] {
        // The one-shot timer has fired, so the destructor has nothing to stop.
        retry_ = 0;
        confirm();
      },
      "headless OK again");
}

}  // namespace zonbel
