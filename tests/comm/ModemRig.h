#pragma once
// A modem on the in-memory wire and the virtual-time loop, with a scripted modem at the far
// end and a record of every event and every failure shown.
#include <string>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "comm/MemoryWire.h"
#include "components/VirtualEventLoop.h"
#include "tests/support/ScriptedModem.h"

namespace zonbel::test {

const char* StateName(ModemState state);
// Records each of the modem's events, with the state the modem is in when it runs.
void RecordModemEvents(ApdModem& modem, std::vector<std::string>& events);
// The failure text that opening `port` gives, or "".
std::string OpenFailureOf(ApdComPort& port);

struct ModemRig {
  ModemRig();

  // Puts the modem into `state` the way the program gets there, then forgets what was sent.
  // Arming cannot be held from outside the wait; use armWhile() for it.
  void enter(ModemState state);
  // Arms ring answering (the far end replies "OK") and forgets what was sent.
  void arm(int rings = 99);
  // Runs ModemArmAnswer with `during` scheduled at `at` after the start; returns the
  // virtual time the call took.
  Millis armWhile(Millis at, std::function<void()> during, int rings = 99);
  // The far end sends `text` at once.
  void farEndSends(const std::string& text) { wire.deliver(text); }
  // The bytes sent since the last enter()/arm(), as text.
  std::string sent() const { return wire.sentText(); }
  // When each byte since the last enter()/arm() was sent, relative to `since`.
  std::vector<Millis> sentTimes(Millis since) const;

  VirtualEventLoop loop;
  MemoryWire wire{loop};
  ApdComPort port{wire};
  ApdModem modem{loop, port};
  ScriptedModem far{loop, wire};
  // Each event as "<name> <state when its handler ran>", e.g. "ring Armed" or
  // "ended NO CARRIER Idle".
  std::vector<std::string> events;
  std::vector<std::string> shown;
};

}  // namespace zonbel::test
