#include "comm/CallerIdFilter.h"

namespace zonbel {

void CallerIdFilter::feed(std::string_view data) {
  for (char c : data) take(c);
  flushText();
}

void CallerIdFilter::reset() {
  where_ = Where::Head;
  line_.clear();
  releasableFrom_ = 0;
  text_.clear();
}

void CallerIdFilter::take(char c) {
  // A caller-ID line ends at LF (after a CR or not), as the modem sends it; a lone CR inside
  // one is data, so that a caller's name cannot hold a ring or a second caller. Elsewhere a
  // CR ends the line, as the replies do.
  if (c == '\n' && where_ == Where::CallerId) {
    const bool crFirst = !line_.empty() && line_.back() == '\r';
    if (crFirst) line_.pop_back();
    lineEnds();
    text_ += crFirst ? "\r\n" : "\n";
    return;
  }
  if ((c == '\r' && where_ != Where::CallerId) || c == '\n') {
    lineEnds();
    text_ += c;
    return;
  }
  switch (where_) {
    case Where::Head: {
      line_ += c;
      CallerIdHead head = ClassifyCallerIdHead(line_);
      if (head == CallerIdHead::Complete) {
        where_ = Where::CallerId;
      } else if (head != CallerIdHead::Partial || line_.size() >= kLongestCallerIdLine) {
        // A head may be padded ("TIME   ="), but not without end: past the longest caller-ID
        // line it is some other line, and what was held back goes on to the reply search.
        releaseHead();
        where_ = Where::OtherLine;
      }
      break;
    }
    case Where::CallerId:
      if (line_.size() < kLongestCallerIdLine) line_ += c;
      break;
    case Where::OtherLine:
      text_ += c;
      break;
  }
}

void CallerIdFilter::lineEnds() {
  if (where_ == Where::CallerId) {
    std::optional<CallerIdLine> line = ParseCallerIdLine(line_);
    flushText();
    if (line && out_.callerId) out_.callerId(*line);
  } else if (where_ == Where::Head) {
    releaseHead();
  }
  line_.clear();
  releasableFrom_ = 0;
  where_ = Where::Head;
}

void CallerIdFilter::releaseHead() {
  if (releasableFrom_ < line_.size()) text_.append(line_, releasableFrom_);
  line_.clear();
  releasableFrom_ = 0;
}

void CallerIdFilter::flushText() {
  if (text_.empty()) return;
  std::string text = std::move(text_);
  text_.clear();
  if (out_.text) out_.text(text);
}

}  // namespace zonbel
