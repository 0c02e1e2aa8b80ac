#pragma once
// A serial line whose far end is a scripted modem on the virtual-time loop: it records every
// byte the program sends with its virtual time, echoes like a real modem, answers "AT" with
// "OK" after a short while (or not at all), and lets a test ring the line or answer a dial.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/SerialLine.h"
#include "components/Errors.h"
#include "components/VirtualEventLoop.h"

namespace zonbel::test {

struct SentBytes {
  Millis at;
  std::string bytes;
};

class FakeModemLine : public SerialLine {
 public:
  explicit FakeModemLine(VirtualEventLoop& loop) : loop_(loop) {}

  void open(int comNumber) override {
    opened.push_back(comNumber);
    if (failOpenWith) throw ProgramError(*failOpenWith);
    open_ = true;
  }
  void close() override {
    if (open_) ++closes;
    open_ = false;
  }
  bool isOpen() const override { return open_; }
  void write(std::string_view bytes) override {
    sent.push_back(SentBytes{loop_.now(), std::string(bytes)});
    if (echo) deliver(bytes);
    pendingCommand_ += bytes;
    answerCompleteCommands();
  }

  // Bytes from the modem, arriving once the current handler has returned.
  void deliver(std::string_view bytes) {
    std::string copy(bytes);
    loop_.post([this, copy] {
      if (open_ && onReceived) onReceived(copy);
    }, "modem sends " + copy);
  }
  void deliverAfter(Millis delay, std::string_view bytes) {
    std::string copy(bytes);
    loop_.startTimer(delay, false, [this, copy] { deliver(copy); }, "modem sends " + copy);
  }
  void ring() { deliver("\r\nRING\r\n"); }

  // Everything sent, back to back.
  std::string sentText() const {
    std::string all;
    for (const auto& s : sent) all += s.bytes;
    return all;
  }

  std::vector<SentBytes> sent;
  std::vector<int> opened;
  int closes = 0;
  std::optional<std::string> failOpenWith;
  bool echo = true;
  // The reply to "AT" and how long the modem takes; no value: a silent modem.
  std::optional<std::string> atReply = "OK";
  Millis atReplyAfter{30};
  // The reply to a dial command and when it comes; no value: silence.
  std::optional<std::string> dialReply;
  Millis dialReplyAfter{3000};

 private:
  void answerCompleteCommands() {
    for (auto end = pendingCommand_.find('\r'); end != std::string::npos;
         end = pendingCommand_.find('\r')) {
      std::string command = pendingCommand_.substr(0, end);
      pendingCommand_.erase(0, end + 1);
      if (command.rfind("ATD", 0) == 0) {
        if (dialReply) deliverAfter(dialReplyAfter, "\r\n" + *dialReply + "\r\n");
      } else if (command.rfind("AT", 0) == 0 && atReply) {
        deliverAfter(atReplyAfter, "\r\n" + *atReply + "\r\n");
      }
    }
  }

  VirtualEventLoop& loop_;
  bool open_ = false;
  std::string pendingCommand_;
};

}  // namespace zonbel::test
