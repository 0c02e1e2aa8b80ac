#pragma once
// The Hayes modem component on its port: states, reply matching, the ^/~ notation of what it
// sends, its time-outs in 55 ms ticks, and its events: ring, busy, dial time-out, every other
// end of a dial, the modem lost, and the callers that a modem with caller ID on reports.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/CallerIdReader.h"
#include "comm/CommandSender.h"
#include "comm/ReplyMatcher.h"
#include "comm/WholeLineReply.h"
#include "components/EventLoop.h"
#include "components/Lifetime.h"
#include "components/OneShotTimer.h"

namespace zonbel {

enum class ModemState { Stopped, Idle, Arming, Armed, Dialing, Connected };

// How a dial ended when the modem said so, BUSY apart (it has an event of its own).
enum class DialResult { NoCarrier, Voice, Connect, NoAnswer, NoDialTone, Error };
// The modem's text for it: "NO CARRIER", "VOICE", ...
std::string_view DialResultText(DialResult result);

// What ends the wait of an arming: the reply anywhere in the data, as the component does, or
// only a whole line "OK" or "ERROR", for a check that the modem is really there.
enum class ArmingReply { Anywhere, WholeLine };

// How the modem answered the extra command sent before the "AT" of an arming.
enum class InitAnswer { Ok, Error, None };

// The failure texts of the modem layer.
namespace ModemFailures {
inline constexpr const char* BusyElsewhere = "Modem is busy elsewhere";
inline constexpr const char* NotDialing = "Modem is not currently dialing";
inline constexpr const char* GotQuit = "Got quit message";
}  // namespace ModemFailures

class ApdModem {
 public:
  // The modem must be destroyed before its port and the port's line.
  ApdModem(EventLoop& loop, ApdComPort& port);
  ~ApdModem();
  ApdModem(const ApdModem&) = delete;
  ApdModem& operator=(const ApdModem&) = delete;

  // ModemArmAnswer's ring count for a modem that must never take a call off the hook: one
  // call that rings on and on, or many calls in a row, reach no count that answers.
  static constexpr int kReportRingsOnly = 0;

  ModemState State() const { return state_; }

  // Attaches to the port (opening it when closed); sends nothing.
  void ModemStart();
  // Detaches; a dial in progress is abandoned with DialCancel at once.
  void ModemStop();
  // Sends "AT"^M and waits in a nested run of the loop for OK, ERROR or CmdTimeout; then
  // armed, looking for RING. With `rings` of 1 or more the modem layer answers (AnswerCmd)
  // once it has counted that many, its count starting again after RingWaitTimeout without a
  // ring; with kReportRingsOnly it reports every ring and answers none. Throws "Modem is
  // busy elsewhere" unless idle, "Got quit message" when the program was told to quit
  // meanwhile, and the silent abort when the modem layer was stopped meanwhile (the port went
  // away; that failure has been shown already).
  void ModemArmAnswer(int rings, ArmingReply reply = ArmingReply::Anywhere);
  // A command that each ModemArmAnswer sends first, in the notation and followed by ^M, and
  // whose OK or ERROR (or CmdTimeout) it awaits before the "AT"; e.g. "AT+VCID=1" turns
  // caller ID on. Empty, as it starts: none, and only "AT" goes out.
  void setInitCommand(std::string command) { initCmd_ = std::move(command); }
  const std::string& InitCommand() const { return initCmd_; }
  // Armed: stops looking for RING. Dialing: sends DialCancel, then DelayFactor of quiet.
  void ModemCancel();
  // Sends DialCmd, the text and DialTerm; an empty text does nothing at all.
  void ModemDial(const std::string& text);
  // While armed: sends "AT"^M and expects a whole line "OK" or "ERROR" within CmdTimeout,
  // still looking for rings meanwhile. With no reply the modem counts as lost: the port is closed
  // and OnModemLost follows. Does nothing unless armed.
  void ModemCheckAlive();
  // Whether the last arming ended on the modem's reply (of the kind asked for) rather than on
  // CmdTimeout.
  bool ArmingReplied() const { return armingReplied_; }

  // Each posted to the event loop, so it runs through the dispatch point; the modem is armed
  // when OnModemRing runs, idle when OnModemBusy, OnDialTimedOut and OnDialEnded run (after
  // CONNECT the call has been dropped first; stopped when the port went away while the
  // call was being dropped, and then just before OnModemLost), stopped with the port
  // closed when OnModemLost runs (the port went away, or the modem did not answer a check).
  std::function<void()> OnModemRing;
  std::function<void()> OnModemBusy;
  std::function<void()> OnDialTimedOut;
  std::function<void(DialResult)> OnDialEnded;
  std::function<void()> OnModemLost;
  // Who is calling, once per caller-ID report that names a number or a name; raised in any
  // state but stopped, before the ring that ended the report.
  std::function<void(const CallerId&)> OnCallerId;
  // The init command got ERROR or no answer; raised once ModemArmAnswer has returned.
  std::function<void(InitAnswer)> OnInitFailed;

  // For tests and the fuzz target: how much received data the reply search holds.
  std::size_t heldReplyData() const { return matcher_.held(); }
  // And how much the caller-ID reader holds back: at most one line's start or one such line.
  std::size_t heldCallerIdData() const { return callerId_.held(); }

 private:
  using Event = std::function<void()> ApdModem::*;

  void attachIfStopped();
  void requireIdle() const;
  void enter(ModemState state, std::vector<std::string_view> replies);
  void received(std::string_view data);
  void wholeLineArrived();
  void replyData(std::string_view data);
  void replyArrived(std::string_view reply);

  bool initialise();
  void sendInitCommand();
  void initAnswered(std::string_view reply);
  void startArming(int rings, ArmingReply reply);
  bool waitForArmingReply(const std::function<bool()>& answered);
  void enterArmed(bool afterReply);
  void ringArrived();
  void answerCall();

  void dialAnswered(std::string_view reply);
  void abandonDial(Event event);
  void dropConnectedCall();
  void stopTimers();

  void aliveCheckAnswered();
  void aliveCheckUnanswered();

  // Posts `call` to the loop, or holds it while ModemArmAnswer still waits.
  void deliver(std::function<void()> call);
  void raise(Event event, ModemState expected);
  void raiseDialEnded(DialResult result);
  void raiseConnectedCallEnded();
  void raiseLost();
  void raiseCallerId(CallerId id);

  EventLoop& loop_;
  ApdComPort& port_;
  CommandSender sender_;
  ReplyMatcher matcher_;
  WholeLineReply wholeLine_;
  CallerIdReader callerId_;
  OneShotTimer cmdTimer_;
  OneShotTimer dialTimer_;
  OneShotTimer ringWaitTimer_;
  OneShotTimer dtrDropTimer_;
  ModemState state_ = ModemState::Stopped;
  int armedRings_ = 0;
  int ringsLeft_ = 0;
  bool dialCancelSent_ = false;
  bool armingReplied_ = false;
  bool checkingAlive_ = false;
  bool stoppedInConnectedCall_ = false;  // the last stop cut short the drop of a call
  int armWaits_ = 0;
  std::string initCmd_;
  bool initPending_ = false;
  InitAnswer initAnswer_ = InitAnswer::None;
  std::vector<std::function<void()>> held_;
  Lifetime lifetime_;
};

}  // namespace zonbel
