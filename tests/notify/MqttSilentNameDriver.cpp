// A program holding an MQTT link to the broker in its last argument, run with a name server
// that never answers (the test gives it a mount namespace of its own):
// - on the service's loop (epoll) in real time, beside a 100 ms repeating timer that notes the
// longest gap
//   between its ticks: whether the name's lookup holds up the loop. It ends once connected
//   ("connected <ms since start> <longest gap ms> <ticks>") or after 20 s ("not-connected").
// - with "virtual" first, on the virtual loop: its clock runs past the connect's limit at once
//   ("abandoned" once the link has given the lookup up), then on in steps while the
//   descriptors are polled in real time, until connected ("connected") or 20 s have passed.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "components/PosixEventLoop.h"
#include "components/VirtualEventLoop.h"
#include "notify/MqttLink.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

zonbel::MqttOutputs ToStandardError() {
  return {[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }, {}};
}

int RealTime(const zonbel::MqttUrl& url) {
  zonbel::PosixEventLoop loop;
  zonbel::MqttLink link(loop, zonbel::MqttConfig{url, {}, {}, {}, false}, "test",
                        ToStandardError());
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  long long longestGap = 0;
  int ticks = 0;
  loop.startTimer(
      zonbel::Millis(100), true,
      [&] {
        longestGap = std::max(longestGap, MillisSince(last));
        last = Clock::now();
        ++ticks;
        const bool connected = link.connected();
        if (!connected && MillisSince(start) < 20000) return;
        std::printf("%s %lld %lld %d\n", connected ? "connected" : "not-connected",
                    MillisSince(start), longestGap, ticks);
        std::fflush(stdout);
        loop.quit();
      },
      "tick");
  return loop.exec();
}

int VirtualTime(const zonbel::MqttUrl& url) {
  zonbel::VirtualEventLoop loop;
  zonbel::MqttLink link(loop, zonbel::MqttConfig{url, {}, {}, {}, false}, "test",
                        ToStandardError());
  loop.runFor(zonbel::kLongestConnect + zonbel::Millis(100));
  std::printf("abandoned\n");
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  while (!link.connected() && MillisSince(start) < 20000) {
    loop.runFor(zonbel::Millis(1000));
    loop.waitForDescriptors([&] { return link.connected(); }, zonbel::Millis(100));
  }
  std::printf("%s\n", link.connected() ? "connected" : "not-connected");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool virtualTime = argc == 3 && std::strcmp(argv[1], "virtual") == 0;
  if (argc != 2 && !virtualTime) return 2;
  zonbel::MqttUrlParse parsed = zonbel::ParseMqttUrl(argv[argc - 1], nullptr);
  if (!parsed.url) return 2;
  return virtualTime ? VirtualTime(*parsed.url) : RealTime(*parsed.url);
}
