#include "fuzz/comm/ModemFuzzDriver.h"

#include <string_view>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "comm/MemoryWire.h"
#include "components/Errors.h"
#include "components/VirtualEventLoop.h"

namespace zonbel {

namespace {

// How the input is cut: the first byte gives the length of each read, the second the time
// between reads; the rest is what the modem sends.
struct Feed {
  std::size_t readLength;
  Millis gap;
  std::string_view bytes;
};

Feed ReadFeed(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return Feed{1, Millis(0), {}};
  return Feed{static_cast<std::size_t>(data[0] % 32) + 1, Millis(data[1] % 8 * 37),
              std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2)};
}

// Longest reply minus one: "NO DIALTONE".
constexpr std::size_t kMostHeldAfterARead = 10;

class FuzzRun {
 public:
  FuzzRun(ModemState start, const Feed& feed) : start_(start), feed_(feed) {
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
    if (start_ == ModemState::Dialing || start_ == ModemState::Connected) modem_.ModemDial("5551212");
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

  void scheduleReads() {
    Millis at(1);
    for (std::size_t from = 0; from < feed_.bytes.size(); from += feed_.readLength) {
      std::string read(feed_.bytes.substr(from, feed_.readLength));
      loop_.startTimer(at, false, [this, read] {
        wire_.deliver(read);
        loop_.post([this] { checkHeld(); });
      });
      lastReadAt_ = at;
      at += feed_.gap;
    }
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
  VirtualEventLoop loop_;
  MemoryWire wire_{loop_};
  ApdComPort port_{wire_};
  ApdModem modem_{loop_, port_};
  Millis lastReadAt_{0};
  std::string failure_;
};

}  // namespace

std::string RunModemFuzzInput(const std::uint8_t* data, std::size_t size) {
  Feed feed = ReadFeed(data, size);
  for (ModemState start : {ModemState::Stopped, ModemState::Idle, ModemState::Arming,
                           ModemState::Armed, ModemState::Dialing, ModemState::Connected}) {
    std::string failure = FuzzRun(start, feed).run();
    if (!failure.empty()) return failure;
  }
  return "";
}

}  // namespace zonbel
