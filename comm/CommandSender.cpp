#include "comm/CommandSender.h"

#include "comm/ModemNotation.h"
#include "components/ScopedValue.h"

namespace zonbel {

CommandSender::CommandSender(EventLoop& loop, SerialLine& line)
    : line_(line), pauseTimer_(loop, "modem output pause") {}

void CommandSender::send(std::string_view notationText) {
  queue(notationText);
  pump();
}

void CommandSender::send(std::initializer_list<std::string_view> notationTexts) {
  for (std::string_view text : notationTexts) queue(text);
  pump();
}

void CommandSender::queue(std::string_view notationText) {
  for (NotationStep& step : ParseNotation(notationText)) {
    if (auto* bytes = std::get_if<std::string>(&step))
      queue_.emplace_back(std::move(*bytes));
    else
      queue_.emplace_back(std::get<Ticks>(step));
  }
}

void CommandSender::pause(Ticks length) {
  queue_.emplace_back(length);
  pump();
}

void CommandSender::then(std::function<void()> step) {
  queue_.emplace_back(std::move(step));
  pump();
}

void CommandSender::clear() {
  queue_.clear();
  pauseTimer_.stop();
}

void CommandSender::pump() {
  // A step may queue more output itself; the loop that is already running sends it.
  if (pumping_) return;
  ScopedValue pumping(pumping_, true);
  while (!queue_.empty() && !pauseTimer_.running()) {
    Item item = std::move(queue_.front());
    queue_.pop_front();
    run(item);
  }
}

void CommandSender::run(Item& item) {
  if (auto* bytes = std::get_if<std::string>(&item)) {
    // One write and one flush for a whole command: each costs a system call and a trip
    // through the serial port's buffer before the modem has its last byte.
    while (!queue_.empty() && std::holds_alternative<std::string>(queue_.front())) {
      *bytes += std::get<std::string>(queue_.front());
      queue_.pop_front();
    }
    line_.write(*bytes);
  } else if (auto* length = std::get_if<Ticks>(&item)) {
    pauseTimer_.start(*length, [this] { pump(); });
  } else {
    std::get<std::function<void()>>(item)();
  }
}

}  // namespace zonbel
