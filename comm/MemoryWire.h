#pragma once
// The in-memory serial line for tests: it records every byte the program writes with the
// virtual time it was written at, and a test plays the far end: it delivers bytes, answers
// writes through a scripted responder, makes the opening fail or pulls the plug.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/SerialLine.h"
#include "components/EventLoop.h"
#include "components/Lifetime.h"

namespace zonbel {

class MemoryWire final : public SerialLine {
 public:
  struct SentByte {
    Millis at;
    char byte;
  };

  explicit MemoryWire(EventLoop& loop) : loop_(loop) {}

  void open(int comNumber) override;
  void close() override;
  bool isOpen() const override { return open_; }
  void write(std::string_view bytes) override;
  void setDataTerminalReady(bool raised) override;

  // The far end sends `bytes`; they arrive through the loop, as a read would. Bytes sent
  // while the line is closed, or that are still on their way when it closes, are lost.
  void deliver(std::string_view bytes);
  // Every later opening fails with this text (an empty text lets openings succeed again).
  void failOpenWith(std::string failureText) { openFailure_ = std::move(failureText); }
  // The far end vanishes: the line closes itself and reports it once, through the loop.
  void pullPlug(std::string reason);
  // Sees every write after it has been recorded; may deliver an answer.
  std::function<void(std::string_view)> responder;

  struct DtrChange {
    Millis at;
    bool raised;
  };
  // Every change of DTR while open, with its virtual time.
  const std::vector<DtrChange>& dtrChanges() const { return dtrChanges_; }

  const std::vector<SentByte>& sent() const { return sent_; }
  std::string sentText() const;
  // Forgets what was sent so far, so a test can look at what comes next.
  void clearSent() { sent_.clear(); }
  int openedComNumber() const { return comNumber_; }
  int openings() const { return openings_; }
  int closings() const { return closings_; }

 private:
  EventLoop& loop_;
  bool open_ = false;
  int comNumber_ = 0;
  int openings_ = 0;
  int closings_ = 0;
  // Counts openings and closings, so bytes on their way across one are dropped.
  unsigned session_ = 0;
  std::string openFailure_;
  std::vector<SentByte> sent_;
  std::vector<DtrChange> dtrChanges_;
  Lifetime lifetime_;
};

}  // namespace zonbel
