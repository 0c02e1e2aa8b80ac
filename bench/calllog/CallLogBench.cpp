// What the call log costs: time per AddLogEntry and memory per line at 10^5 and 10^6 lines.
// Prints figures; it is no test.
#include <chrono>
#include <cstdio>
#include <string>

#include "calllog/CallLog.h"
#include "components/VirtualEventLoop.h"
#include "tests/support/ProcessUsage.h"

namespace {

void measure(std::size_t lines) {
  zonbel::VirtualEventLoop loop;
  long before = zonbel::test::ResidentKilobytes();
  auto start = std::chrono::steady_clock::now();
  {
    zonbel::CallLog log(loop);
    const char* messages[] = {"Countdown Initiated", "Dialed Pager", "Busy, Reseting Timer",
                              "User Hung-Up Before Trigger"};
    for (std::size_t i = 0; i < lines; ++i) log.AddLogEntry(messages[i % 4]);
    auto elapsed = std::chrono::steady_clock::now() - start;
    long after = zonbel::test::ResidentKilobytes();
    double ns = std::chrono::duration<double, std::nano>(elapsed).count() / lines;
    std::printf("%8zu lines: %6.1f ns per AddLogEntry, %6.1f bytes resident per line "
                "(%6.1f bytes held per line)\n",
                lines, ns, (after - before) * 1024.0 / lines,
                static_cast<double>(log.Lines().Capacity()) / lines);
  }
}

}  // namespace

int main() {
  measure(100000);
  measure(1000000);
  return 0;
}
