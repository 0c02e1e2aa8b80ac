/*
 * Plays a serial line in memory: writes are recorded at once with the loop's time, while incoming
 * bytes and a lost line are reported through tasks posted to the loop. Opening and closing each
 * advance a session number that marks which bytes are still wanted.
 */
#include "comm/MemoryWire.h"

#include "components/Errors.h"

namespace zonbel {

void MemoryWire::open(int comNumber) {
  if (open_) return;
  if (!openFailure_.empty()) throw ProgramError(openFailure_);
  open_ = true;
  comNumber_ = comNumber;
  ++openings_;
  ++session_;
}

void MemoryWire::close() {
  if (!open_) return;
  open_ = false;
  ++closings_;
  ++session_;
}

void MemoryWire::write(std::string_view bytes) {
  if (!open_) return;
  for (char byte : bytes) sent_.push_back(SentByte{loop_.now(), byte});
  if (responder) responder(bytes);
}

void MemoryWire::setDataTerminalReady(bool raised) {
  if (open_) dtrChanges_.push_back(DtrChange{loop_.now(), raised});
}

void MemoryWire::deliver(std::string_view bytes) {
  if (!open_) return;
  // The task keeps its own copy of the bytes, as the view may be gone when it runs. Bytes sent in
  // session 1 are dropped after a close and reopening, which make it 3.
  loop_.post(lifetime_.guard([this, session = session_, data = std::string(bytes)] {
               if (open_ && session == session_ && onReceived) onReceived(data);
             }),
             "bytes from the far end");
}

void MemoryWire::pullPlug(std::string reason) {
  if (!open_) return;
  // Closed first, so isOpen() is already false when onLost runs, and a second call does nothing.
  close();
  loop_.post(lifetime_.guard([this, reason = std::move(reason)] {
               if (onLost) onLost(reason);
             }),
             "far end gone");
}

std::string MemoryWire::sentText() const {
  std::string text;
  for (const SentByte& sent : sent_) text.push_back(sent.byte);
  return text;
}

}  // namespace zonbel
