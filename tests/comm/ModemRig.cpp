/*
 * Drives a modem over an in-memory wire in virtual time and turns its callbacks into strings that
 * tests can compare. The constructor connects the event and failure records before a test takes
 * its first step. enter() and arm() then bring the modem to a state, run the loop's pending work
 * and clear the sent bytes, so a test sees only what its own steps send.
 */
#include "tests/comm/ModemRig.h"

#include "components/Errors.h"

namespace zonbel::test {

std::string OpenFailureOf(ApdComPort& port) {
  try {
    port.setOpen(true);
  } catch (const ProgramError& failure) {
    return failure.what();
  }
  return "";
}

const char* StateName(ModemState state) {
  switch (state) {
    case ModemState::Stopped: return "Stopped";
    case ModemState::Idle: return "Idle";
    case ModemState::Arming: return "Arming";
    case ModemState::Armed: return "Armed";
    case ModemState::Dialing: return "Dialing";
    case ModemState::Connected: return "Connected";
  }
  return "?";
}

void RecordModemEvents(ApdModem& modem, std::vector<std::string>& events) {
  auto record = [&modem, &events](const char* name) {
    // The state is read when the handler runs, not here. Both references are kept in the modem's
    // callbacks, so `events` must stay alive as long as the modem can still report.
    return [&modem, &events, name] {
      events.push_back(std::string(name) + " " + StateName(modem.State()));
    };
  };
  modem.OnModemRing = record("ring");
  modem.OnModemBusy = record("busy");
  modem.OnDialTimedOut = record("timeout");
  modem.OnModemLost = record("lost");
  modem.OnDialEnded = [&modem, &events](DialResult result) {
    events.push_back("ended " + std::string(DialResultText(result)) + " " +
                     StateName(modem.State()));
  };
}

ModemRig::ModemRig() {
  port.setComNumber(2);
  loop.setExceptionDisplay([this](const std::exception& e) { shown.push_back(e.what()); });
  RecordModemEvents(modem, events);
}

void ModemRig::enter(ModemState state) {
  switch (state) {
    case ModemState::Stopped:
      break;
    case ModemState::Idle:
      modem.ModemStart();
      break;
    case ModemState::Arming:
      throw std::logic_error("use armWhile() to look at arming");
    case ModemState::Armed:
      arm();
      break;
    case ModemState::Dialing:
      modem.ModemDial("5551212");
      break;
    case ModemState::Connected:
      modem.ModemDial("5551212");
      farEndSends("\r\nCONNECT 2400\r\n");
      loop.runPending();
      break;
  }
  loop.runPending();
  wire.clearSent();
}

void ModemRig::arm(int rings) {
  modem.ModemArmAnswer(rings);
  loop.runPending();
  wire.clearSent();
}

Millis ModemRig::armWhile(Millis at, std::function<void()> during, int rings) {
  // The timer has to be set first: ModemArmAnswer runs the loop itself and returns only when
  // arming is over, so a step scheduled after it would come too late.
  loop.startTimer(at, false, std::move(during), "test step during arming");
  Millis start = loop.now();
  modem.ModemArmAnswer(rings);
  return loop.now() - start;
}

std::vector<Millis> ModemRig::sentTimes(Millis since) const {
  std::vector<Millis> times;
  for (const MemoryWire::SentByte& sent : wire.sent()) times.push_back(sent.at - since);
  return times;
}

}  // namespace zonbel::test
