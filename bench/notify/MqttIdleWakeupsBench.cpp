// What an idle MQTT connection costs in wake-ups: the link against a real mosquitto (started
// here on a free port) with its 60 s keep-alive, on Qt's loop, for a span of real time; every
// handler the link has the loop run (timers, its socket, its connect's answer) is counted
// after the link is connected. The anchor is what the keep-alive itself implies: a PINGREQ
// and its PINGRESP a minute, 120 an hour. Prints figures; it is no test.
//   mqtt_idle_wakeups_bench [seconds=125]
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "components/QtEventLoop.h"
#include "notify/MqttLink.h"
#include "tests/support/MqttBroker.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace {

constexpr double kAnchorPerHour = 2.0 * 3600 / zonbel::kMqttKeepAliveSeconds;

// Qt's loop, counting each handler it runs for the link.
class CountingLoop final : public zonbel::EventLoop {
 public:
  explicit CountingLoop(zonbel::QtEventLoop& inner) : inner_(inner) {}
  long handled = 0;

  zonbel::Millis now() const override { return inner_.now(); }
  std::time_t wallTime() const override { return inner_.wallTime(); }
  std::tm localTime() const override { return inner_.localTime(); }
  TimerId startTimer(zonbel::Millis interval, bool repeating, Callback callback,
                     std::string label) override {
    return inner_.startTimer(interval, repeating, counted(std::move(callback)), std::move(label));
  }
  void stopTimer(TimerId id) override { inner_.stopTimer(id); }
  void post(Callback callback, std::string label) override {
    inner_.post(counted(std::move(callback)), std::move(label));
  }
  bool runUntil(const std::function<bool()>& done) override { return inner_.runUntil(done); }
  void quit() override { inner_.quit(); }
  bool quitRequested() const override { return inner_.quitRequested(); }
  WatchId watchDescriptor(int fd, Readiness readiness, Callback callback,
                          std::string label) override {
    return inner_.watchDescriptor(fd, readiness, counted(std::move(callback)), std::move(label));
  }
  void removeWatch(WatchId id) override { inner_.removeWatch(id); }
  void setWatchEnabled(WatchId id, bool enabled) override { inner_.setWatchEnabled(id, enabled); }

 private:
  Callback counted(Callback callback) {
    return [this, callback = std::move(callback)] {
      ++handled;
      callback();
    };
  }
  zonbel::QtEventLoop& inner_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 125;
  if (seconds <= 0) return 2;
  zonbel::test::TempDir dir("zonbel-bench");
  zonbel::QtEventLoop qtLoop;
  zonbel::test::MqttBroker broker(qtLoop, dir.path());
  if (!broker.start()) {
    std::fprintf(stderr, "mqtt_idle_wakeups_bench: %s\n", broker.why().c_str());
    return 1;
  }
  CountingLoop loop(qtLoop);
  zonbel::MqttUrlParse parsed = zonbel::ParseMqttUrl(broker.url("bench"), nullptr);
  zonbel::MqttLink link(
      loop, zonbel::MqttConfig{*parsed.url, {}, {}, {}, false}, "bench",
      {[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }, {}});
  if (!zonbel::test::WaitFor(
          qtLoop, [&] { return link.connected(); }, zonbel::test::kDeadline)) {
    std::fprintf(stderr, "mqtt_idle_wakeups_bench: the link did not connect\n");
    return 1;
  }
  link.publishStatus("Waiting For A Call");
  zonbel::test::WaitFor(
      qtLoop, [&] { return false; }, zonbel::Millis(1000));  // settled
  const long before = loop.handled;
  zonbel::test::RunFor(qtLoop, zonbel::Millis(seconds * 1000L));
  const long handled = loop.handled - before;
  const double perHour = static_cast<double>(handled) * 3600 / seconds;
  std::printf("%-46s program %8.1f /h  anchor %8.1f /h  ratio %5.2fx  (%ld handlers in %d s, %s)\n",
              "MQTT idle wake-ups, connected", perHour, kAnchorPerHour, perHour / kAnchorPerHour,
              handled, seconds, link.connected() ? "still connected" : "LOST");
  return link.connected() ? 0 : 1;
}
