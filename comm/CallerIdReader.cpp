/*
 * Feeds received data through the filter, whose two outputs come back here: caller-ID lines gather
 * in report_, other text goes on to replyData_. Either such text or the quiet timer ends the
 * report.
 */
#include "comm/CallerIdReader.h"

namespace zonbel {

namespace {

// The filter passes on the line break of each caller-ID line as text; without this test that break
// would end a report after its first line.
bool HoldsALine(std::string_view data) {
  return data.find_first_not_of("\r\n \t") != std::string_view::npos;
}

}  // namespace

CallerIdReader::CallerIdReader(EventLoop& loop, std::function<void(std::string_view)> replyData,
                               std::function<void(CallerId)> reported)
    : replyData_(std::move(replyData)),
      reported_(std::move(reported)),
      filter_({[this](std::string_view data) { otherData(data); },
               [this](const CallerIdLine& line) { callerIdLine(line); }}),
      quiet_(loop, "modem CallerIdQuiet") {}

void CallerIdReader::reset() {
  quiet_.stop();
  report_.take();
  filter_.reset();
}

void CallerIdReader::otherData(std::string_view data) {
  // The report comes before the ring that ends it.
  if (report_.started() && HoldsALine(data)) endReport();
  replyData_(data);
}

void CallerIdReader::callerIdLine(const CallerIdLine& line) {
  report_.add(line);
  quiet_.start(ModemTiming::CallerIdQuiet, [this] { endReport(); });
}

void CallerIdReader::endReport() {
  quiet_.stop();
  CallerId id = report_.take();
  // A report with only DATE or TIME names nobody and is dropped here.
  if (id.saysWho()) reported_(std::move(id));
}

}  // namespace zonbel
