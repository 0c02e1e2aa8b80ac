#pragma once
// A pseudo-terminal whose far end (the master) the test plays, for the real serial line.
// The test keeps the slave open itself too, so that the master never sees a hang-up while
// the program has the port closed; closing the master is the modem going away.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "components/EventLoop.h"

namespace zonbel::test {

class TestPty {
 public:
  explicit TestPty(EventLoop& loop);
  ~TestPty();
  TestPty(const TestPty&) = delete;
  TestPty& operator=(const TestPty&) = delete;

  const std::string& slavePath() const { return slavePath_; }
  // Makes `folder`/COMn a link to this pty, as a user would for a real modem.
  void linkAs(const std::filesystem::path& folder, int n) const;
  void send(std::string_view bytes);
  // Waits until bytes sent have reached the program's side of the pty (the kernel moves
  // them across a moment after the write); true when they did within a second.
  bool waitUntilQueued() const;
  // The modem goes away: the master closes.
  void closeFarEnd();

  // Everything the program has sent, and a hook that sees each read of it.
  std::string received;
  std::function<void(std::string_view)> onReceived;

 private:
  void readable();

  EventLoop& loop_;
  int master_ = -1;
  int slaveKeeper_ = -1;
  std::string slavePath_;
  EventLoop::WatchId watch_ = 0;
};

}  // namespace zonbel::test
