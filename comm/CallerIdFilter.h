#pragma once
// Splits what the modem sends into the data for the reply search and the caller-ID lines,
// in the order they came and across the boundaries of the reads. A caller-ID line never
// reaches the reply search, so a caller named "Brooks" or "Okafor" is no "OK" and no "RING".
// It holds back at most the start of one line that may still become a caller-ID line, and
// at most kLongestCallerIdLine characters of one that is. A caller-ID line ends at LF, with or
// without a CR before it; a lone CR inside it is part of its value.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "comm/CallerIdLine.h"

namespace zonbel {

// A caller-ID line longer than this keeps only its first characters.
inline constexpr std::size_t kLongestCallerIdLine = 128;

class CallerIdFilter {
 public:
  struct Output {
    std::function<void(std::string_view)> text;         // for the reply search
    std::function<void(const CallerIdLine&)> callerId;  // one whole caller-ID line
  };

  explicit CallerIdFilter(Output output) : out_(std::move(output)) {}

  void feed(std::string_view data);
  // The reply search started afresh: what is held back came before it and never reaches it.
  void forgetHeldText() { releasableFrom_ = line_.size(); }
  // Back at the start of a line with nothing held: the line was opened again.
  void reset();

  std::size_t held() const { return line_.size(); }

 private:
  // Head: the line so far may still become a caller-ID line (at a line's start it is empty).
  enum class Where { Head, CallerId, OtherLine };

  void take(char c);
  void lineEnds();
  void flushText();
  void releaseHead();

  Output out_;
  Where where_ = Where::Head;
  std::string line_;  // the line held back so far
  std::size_t releasableFrom_ = 0;
  std::string text_;  // for the reply search, not yet passed on
};

}  // namespace zonbel
