#pragma once
// The modem layer's output: text in the ^/~ notation, pauses and follow-up steps, in order.
// A pause is a timer on the event loop, so the program never waits in a busy loop and keeps
// handling events while a "~" or the pause around a dial-cancel runs.
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "comm/ModemTicks.h"
#include "comm/SerialLine.h"
#include "components/OneShotTimer.h"

namespace zonbel {

class CommandSender {
 public:
  CommandSender(EventLoop& loop, SerialLine& line);

  // Each queued behind whatever has not gone out yet.
  void send(std::string_view notationText);
  // Texts read in the notation one by one (a "^" ending one stays a "^"), sent as one: bytes
  // that stand back to back in the queue leave in a single write.
  void send(std::initializer_list<std::string_view> notationTexts);
  void pause(Ticks length);
  void then(std::function<void()> step);
  // Drops everything not yet sent: bytes, pauses and steps.
  void clear();
  bool pending() const { return !queue_.empty() || pauseTimer_.running(); }

 private:
  using Item = std::variant<std::string, Ticks, std::function<void()>>;
  void queue(std::string_view notationText);
  void pump();
  void run(Item& item);

  SerialLine& line_;
  OneShotTimer pauseTimer_;
  std::deque<Item> queue_;
  bool pumping_ = false;
};

}  // namespace zonbel
