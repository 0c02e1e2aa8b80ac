#include "fuzz/comm/ModemFuzzDriver.h"

#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "comm/MemoryWire.h"
#include "components/Errors.h"
#include "components/VirtualEventLoop.h"

namespace zonbel {

namespace {

// How the input is cut: the first byte picks the state the modem layer starts in, the second
// gives the length of each read, the third the time between reads; the rest is what the
// modem sends.
struct Feed {
  ModemState start;
  std::size_t readLength;
  Millis gap;
  std::string_view bytes;
};

constexpr ModemState kStarts[] = {ModemState::Stopped, ModemState::Idle,    ModemState::Arming,
                                  ModemState::Armed,   ModemState::Dialing, ModemState::Connected};

static_assert(std::size(kStarts) == kModemFuzzStarts);

Feed ReadFeed(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return Feed{ModemState::Stopped, 1, Millis(0), {}};
  return Feed{kStarts[data[0] % std::size(kStarts)], static_cast<std::size_t>(data[1] % 32) + 1,
              Millis(data[2] % 8 * 37),
              std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3)};
}

// The loop and the wire live for the whole fuzzing session: making them for each input cost
// more than the input itself. A run leaves the loop empty (it is a failure otherwise) and
// the wire closed; after any other run they are made afresh.
struct Bench {
  VirtualEventLoop loop;
  MemoryWire wire{loop};
};

Bench& SharedBench(bool fresh) {
  static std::unique_ptr<Bench> bench;
  if (!bench || fresh) bench = std::make_unique<Bench>();
  return *bench;
}

// Longest reply minus one: "NO DIALTONE".
constexpr std::size_t kMostHeldAfterARead = 10;

class FuzzRun {
 public:
  FuzzRun(Bench& bench, const Feed& feed)
      : start_(feed.start), feed_(feed), loop_(bench.loop), wire_(bench.wire) {
    wire_.responder = nullptr;
    wire_.clearSent();
    port_.setComNumber(1);
    loop_.setExceptionDisplay([this](const std::exception& e) { fail(e.what()); });
    modem_.OnModemRing = [this] { expectState("ring", ModemState::Armed); };
    modem_.OnModemBusy = [this] { expectState("busy", ModemState::Idle); };
    modem_.OnDialTimedOut = [this] { expectState("time-out", ModemState::Idle); };
  }

  std::string run() {
    if (start_ == ModemState::Arming) {
      scheduleReads();
      arm();
    } else {
      enterStart();
      scheduleReads();
    }
    // Long enough for every read and then every time-out of the modem layer.
    loop_.runFor(lastReadAt_ + Millis(120000));
    if (loop_.hasPending()) fail("still pending after the reads: " + loop_.describePending());
    checkSent();
    return failure_;
  }

 private:
  void enterStart() {
    wire_.responder = [this](std::string_view sent) {
      if (sent == "AT\r") wire_.deliver("\r\nOK\r\n");
    };
    if (start_ != ModemState::Stopped) modem_.ModemStart();
    if (start_ == ModemState::Armed) arm();
    if (start_ == ModemState::Dialing || start_ == ModemState::Connected)
      modem_.ModemDial("5551212");
    if (start_ == ModemState::Connected) {
      wire_.deliver("CONNECT");
      loop_.runPending();
    }
    wire_.responder = nullptr;
    wire_.clearSent();
  }

  void arm() {
    try {
      // Two rings make the layer answer, so that path is driven too.
      modem_.ModemArmAnswer(2);
    } catch (const std::exception& e) {
      fail(std::string("arming threw: ") + e.what());
    }
    if (start_ == ModemState::Armed) wire_.clearSent();
  }

  // One read at a time on the loop, each the next piece of the input itself (which outlives
  // the run), the next read timed from this one. A read reaches the line's reader within its
  // own event, as a serial line's "data ready" does.
  void scheduleReads() {
    if (feed_.bytes.empty()) return;
    lastReadAt_ =
        Millis(1) + feed_.gap * static_cast<long>((feed_.bytes.size() - 1) / feed_.readLength);
    loop_.startTimer(Millis(1), false, [this] { readNext(0); });
  }

  void readNext(std::size_t from) {
    // Nothing opens the line again during the reads, so what would follow a closed line is
    // dropped unread: stop here.
    if (!wire_.isOpen()) return;
    std::size_t next = from + feed_.readLength;
    if (next < feed_.bytes.size()) {
      auto read = [this, next] { readNext(next); };
      // Reads at the same moment follow each other as posted calls; a post costs less.
      if (feed_.gap == Millis(0))
        loop_.post(read);
      else
        loop_.startTimer(feed_.gap, false, read);
    }
    if (wire_.onReceived) wire_.onReceived(feed_.bytes.substr(from, feed_.readLength));
    checkHeld();
  }

  void checkHeld() {
    if (modem_.heldReplyData() > kMostHeldAfterARead)
      fail("reply search holds " + std::to_string(modem_.heldReplyData()) + " bytes");
    if (modem_.heldCallerIdData() > kLongestCallerIdLine)
      fail("caller-ID reader holds " + std::to_string(modem_.heldCallerIdData()) + " bytes");
  }

  void expectState(const char* event, ModemState expected) {
    if (modem_.State() != expected) fail(std::string(event) + " raised in the wrong state");
  }

  // After the start, the layer may only cancel a dial, answer, or (from Arming) send its AT.
  void checkSent() {
    std::string sent = wire_.sentText();
    if (start_ == ModemState::Arming && sent.rfind("AT\r", 0) == 0) sent.erase(0, 3);
    if (sent != "" && sent != "\r" && sent != "ATA\r") fail("unexpected bytes sent");
  }

  void fail(const std::string& what) {
    if (failure_.empty()) failure_ = what;
  }

  ModemState start_;
  Feed feed_;
  VirtualEventLoop& loop_;
  MemoryWire& wire_;
  ApdComPort port_{wire_};
  ApdModem modem_{loop_, port_};
  Millis lastReadAt_{0};
  std::string failure_;
};

}  // namespace

std::string RunModemFuzzInput(const std::uint8_t* data, std::size_t size) {
  static bool spoilt = false;
  Bench& bench = SharedBench(spoilt);
  std::string failure = FuzzRun(bench, ReadFeed(data, size)).run();
  bench.loop.setExceptionDisplay(nullptr);
  // Anything the modem layer left behind as it went would reach the next input.
  spoilt = !failure.empty() || bench.loop.hasPending() || bench.wire.isOpen();
  return failure;
}

}  // namespace zonbel
