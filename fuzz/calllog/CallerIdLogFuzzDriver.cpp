#include "fuzz/calllog/CallerIdLogFuzzDriver.h"

#include <string_view>
#include <vector>

#include "calllog/CallLog.h"
#include "calllog/LogLine.h"
#include "comm/CallerIdFilter.h"
#include "comm/CallerIdReader.h"
#include "components/VirtualEventLoop.h"

namespace zonbel {

namespace {

// Long enough for every report to end by its quiet time.
constexpr Millis kAfterTheLast{5000};
constexpr std::size_t kLongestLine = 27 + kLongestLogMessage;

std::string checkLine(std::string_view line) {
  if (line.size() > kLongestLine) return "a log line longer than the log holds";
  if (line.substr(27, 7) != "Caller ") return "a caller line without its \"Caller \"";
  // Code page 1252's letters (A0-FF) stay as the caller's name brought them; its control
  // characters never reach the log.
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte < 0xa0))
      return "a control character from the telephone line";
  }
  return {};
}

}  // namespace

std::string RunCallerIdLogInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  // The first byte sets the length of each read, as the serial line splits what comes.
  const std::size_t chunk = data[0] % 64 + 1;
  ++data;
  --size;
  VirtualEventLoop loop;
  CallLog log(loop);
  std::string failure;
  CallerIdReader reader(
      loop, [](std::string_view) {}, [&](CallerId id) { log.AddLogEntry("Caller " + id.text()); });
  for (std::size_t at = 0; at < size; at += chunk) {
    std::size_t length = size - at < chunk ? size - at : chunk;
    reader.received(std::string_view(reinterpret_cast<const char*>(data + at), length));
    if (reader.held() > kLongestCallerIdLine + 1) return "more held back than one line";
    loop.runPending();
  }
  loop.runFor(kAfterTheLast);
  for (std::size_t i = 0; i < log.Lines().Count() && failure.empty(); ++i)
    failure = checkLine(log.Lines()[i]);
  return failure;
}

}  // namespace zonbel
