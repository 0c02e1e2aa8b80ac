#pragma once
// What both benchmarks watch: the real serial line and the modem on either program's loop (the
// desktop program's on Qt, the windowless one's on epoll), on a pseudo-terminal linked as COM2
// in a folder of their own, armed for rings the way watch mode arms them. The benchmark plays
// the far end through the pty's master.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "comm/TermiosSerialLine.h"
#include "components/EventLoop.h"
#include "tests/support/TempDir.h"

namespace zonbel::bench {

using BenchFolder = test::TempDir;

class FarEnd {
 public:
  // Opens a pty and links `folder`/COMn to it; keeps the slave open, so the master sees no
  // hang-up while the port is closed.
  FarEnd(const std::filesystem::path& folder, int n);
  ~FarEnd();
  FarEnd(const FarEnd&) = delete;
  FarEnd& operator=(const FarEnd&) = delete;
  // Safe from any thread: one write(2) to the master.
  void send(std::string_view bytes) const;
  // Reads what the program sent, without waiting; "" when nothing is there.
  std::string readAvailable() const;

 private:
  int master_ = -1;
  int slaveKeeper_ = -1;
};

// Which program's loop: Qt's needs a QCoreApplication made by main().
enum class LoopKind { Qt, Posix };
const char* NameOf(LoopKind kind);
std::unique_ptr<EventLoop> MakeLoop(LoopKind kind);

struct BenchLine {
  static constexpr int kPort = 2;
  explicit BenchLine(LoopKind kind = LoopKind::Qt);
  // Arms for `rings` rings; the far end answers "AT" with an echo and "OK".
  void arm(int rings);

  std::unique_ptr<EventLoop> ownLoop;
  EventLoop& loop;
  BenchFolder folder;
  FarEnd far{folder.path(), kPort};
  TermiosSerialLine line{loop, folder.path().string()};
  ApdComPort port{line};
  ApdModem modem{loop, port};
};

// Runs the loop for `span` of real time.
void RunFor(EventLoop& loop, Millis span);

}  // namespace zonbel::bench
