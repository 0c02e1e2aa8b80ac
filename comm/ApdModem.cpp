#include "comm/ApdModem.h"

#include <utility>

#include "comm/ModemCommands.h"
#include "comm/ModemTicks.h"
#include "components/Errors.h"
#include "components/ScopedValue.h"

namespace zonbel {

namespace {

using namespace ModemCommands;

const std::vector<std::string_view> kArmingReplies{OkMsg, ErrorMsg};
const std::vector<std::string_view> kArmedReplies{RingMsg};
const std::vector<std::string_view> kDialReplies{ConnectMsg,    BusyMsg,  VoiceMsg,   NoCarrierMsg,
                                                 NoDialToneMsg, ErrorMsg, NoAnswerMsg};

struct DialEnd {
  DialResult result;
  std::string_view text;
};
constexpr DialEnd kDialEnds[] = {
    {DialResult::NoCarrier, NoCarrierMsg}, {DialResult::Voice, VoiceMsg},
    {DialResult::Connect, ConnectMsg},     {DialResult::NoAnswer, NoAnswerMsg},
    {DialResult::NoDialTone, NoDialToneMsg}, {DialResult::Error, ErrorMsg},
};

DialResult ResultOf(std::string_view reply) {
  for (const DialEnd& end : kDialEnds)
    if (end.text == reply) return end.result;
  return DialResult::Error;
}

}  // namespace

std::string_view DialResultText(DialResult result) {
  for (const DialEnd& end : kDialEnds)
    if (end.result == result) return end.text;
  return {};
}

ApdModem::ApdModem(EventLoop& loop, ApdComPort& port)
    : loop_(loop),
      port_(port),
      sender_(loop, port.Line()),
      callerId_(
          loop, [this](std::string_view data) { replyData(data); },
          [this](CallerId id) { raiseCallerId(std::move(id)); }),
      cmdTimer_(loop, "modem CmdTimeout"),
      dialTimer_(loop, "modem DialTimeout"),
      ringWaitTimer_(loop, "modem RingWaitTimeout"),
      dtrDropTimer_(loop, "modem DTRDropHold") {
  port_.beforeClose = [this] { ModemStop(); };
  port_.afterLost = [this] { raiseLost(); };
}

ApdModem::~ApdModem() {
  port_.beforeClose = nullptr;
  port_.afterLost = nullptr;
  try {
    ModemStop();
  } catch (...) {
    // the program is going away; there is no one left to tell
  }
}

void ApdModem::ModemStart() { attachIfStopped(); }

void ApdModem::ModemStop() {
  if (state_ == ModemState::Stopped) return;
  bool abandonDial = state_ == ModemState::Dialing && !dialCancelSent_;
  stoppedInConnectedCall_ = state_ == ModemState::Connected;
  sender_.clear();
  // Nothing else is queued now, so the cancel reaches the line before the port can close.
  if (abandonDial) sender_.send(DialCancel);
  if (dtrDropTimer_.running()) port_.Line().setDataTerminalReady(true);
  stopTimers();
  held_.clear();
  callerId_.reset();
  port_.Line().onReceived = nullptr;
  enter(ModemState::Stopped, {});
}

void ApdModem::ModemArmAnswer(int rings, ArmingReply reply) {
  attachIfStopped();
  requireIdle();
  bool replied = initCmd_.empty() || initialise();
  // Stopped while the init command waited (the port went away): no "AT" follows.
  bool undone = !initCmd_.empty() && state_ != ModemState::Arming;
  if (replied && !undone) {
    startArming(rings, reply);
    replied = waitForArmingReply([this] { return state_ != ModemState::Arming; });
  }
  cmdTimer_.stop();
  if (!replied) {
    held_.clear();
    enter(ModemState::Idle, {});
    throw ProgramError(ModemFailures::GotQuit);
  }
  for (auto& call : std::exchange(held_, {})) loop_.post(std::move(call), "modem event");
  // The arming was undone while it waited (the port closed or went away); whoever undid it
  // has told the user, so the caller's remaining steps end quietly. A loss still gets out.
  if (state_ != ModemState::Armed) throw SilentAbort();
}

void ApdModem::ModemCancel() {
  attachIfStopped();
  if (state_ == ModemState::Armed) {
    ringWaitTimer_.stop();
    enter(ModemState::Idle, {});
    return;
  }
  if (state_ != ModemState::Dialing) throw ProgramError(ModemFailures::NotDialing);
  dialTimer_.stop();
  sender_.clear();
  if (!dialCancelSent_) sender_.send(DialCancel);
  sender_.pause(ModemTiming::DelayFactor);
  enter(ModemState::Idle, {});
}

void ApdModem::ModemDial(const std::string& text) {
  if (text.empty()) return;
  attachIfStopped();
  requireIdle();
  enter(ModemState::Dialing, kDialReplies);
  dialCancelSent_ = false;
  // Each part in the notation on its own, so a "^" at the end of the text stays a "^".
  sender_.send({DialCmd, text, DialTerm});
  // The time-out counts from the moment the whole dial command has left, which a pause still
  // running from a cancel may hold back a little.
  sender_.then([this] {
    dialTimer_.start(ModemTiming::DialTimeout, [this] { abandonDial(&ApdModem::OnDialTimedOut); });
  });
}

void ApdModem::ModemCheckAlive() {
  if (state_ != ModemState::Armed || checkingAlive_) return;
  checkingAlive_ = true;
  // Rings still count while the check waits: the reply search goes on looking for them.
  wholeLine_.start();
  sender_.send(ArmCmd);
  // The wait for the reply counts from the moment "AT" has gone out.
  sender_.then([this] {
    if (!checkingAlive_) return;
    cmdTimer_.start(ModemTiming::CmdTimeout, [this] { aliveCheckUnanswered(); });
  });
}

void ApdModem::aliveCheckAnswered() {
  checkingAlive_ = false;
  cmdTimer_.stop();
}

void ApdModem::aliveCheckUnanswered() {
  checkingAlive_ = false;
  // Closing stops the modem layer; reopening is the owner's business.
  port_.setOpen(false);
  raiseLost();
}

void ApdModem::attachIfStopped() {
  if (state_ != ModemState::Stopped) return;
  port_.setOpen(true);
  stoppedInConnectedCall_ = false;
  callerId_.reset();
  port_.Line().onReceived = [this](std::string_view data) { received(data); };
  enter(ModemState::Idle, {});
}

void ApdModem::requireIdle() const {
  if (state_ != ModemState::Idle) throw ProgramError(ModemFailures::BusyElsewhere);
}

void ApdModem::enter(ModemState state, std::vector<std::string_view> replies) {
  // Leaving the armed state ends a check that still waits.
  if (checkingAlive_) {
    checkingAlive_ = false;
    cmdTimer_.stop();
  }
  wholeLine_.stop();
  state_ = state;
  initPending_ = false;
  matcher_.lookFor(std::move(replies));
  callerId_.forgetHeldText();
}

void ApdModem::received(std::string_view data) {
  wholeLine_.add(data);
  callerId_.received(data);
  if (wholeLine_.looking() && wholeLine_.answered()) wholeLineArrived();
}

void ApdModem::wholeLineArrived() {
  wholeLine_.stop();
  if (state_ == ModemState::Arming && !initPending_)
    enterArmed(true);
  else if (checkingAlive_)
    aliveCheckAnswered();
}

void ApdModem::replyData(std::string_view data) {
  matcher_.add(data);
  while (auto reply = matcher_.next()) replyArrived(*reply);
}

void ApdModem::replyArrived(std::string_view reply) {
  switch (state_) {
    case ModemState::Arming:
      if (initPending_)
        initAnswered(reply);
      else
        enterArmed(true);
      break;
    case ModemState::Armed:
      ringArrived();
      break;
    case ModemState::Dialing:
      dialAnswered(reply);
      break;
    default:
      break;
  }
}

void ApdModem::startArming(int rings, ArmingReply reply) {
  armedRings_ = rings;
  if (reply == ArmingReply::WholeLine) {
    enter(ModemState::Arming, {});
    wholeLine_.start();
  } else {
    enter(ModemState::Arming, kArmingReplies);
  }
  sender_.send(ArmCmd);
  // The wait for the reply counts from the moment "AT" has gone out.
  sender_.then([this] {
    cmdTimer_.start(ModemTiming::CmdTimeout, [this] {
      if (state_ == ModemState::Arming) enterArmed(false);
    });
  });
}

bool ApdModem::initialise() {
  sendInitCommand();
  bool replied = waitForArmingReply([this] { return !initPending_; });
  cmdTimer_.stop();
  if (replied && state_ == ModemState::Arming && initAnswer_ != InitAnswer::Ok) {
    // Held with the other events until the whole arming has returned.
    InitAnswer answer = initAnswer_;
    held_.push_back(lifetime_.guard([this, answer] {
      if (OnInitFailed) OnInitFailed(answer);
    }));
  }
  return replied;
}

void ApdModem::sendInitCommand() {
  enter(ModemState::Arming, kArmingReplies);
  initPending_ = true;
  initAnswer_ = InitAnswer::None;
  sender_.send({initCmd_, DialTerm});
  sender_.then([this] {
    cmdTimer_.start(ModemTiming::CmdTimeout, [this] { initPending_ = false; });
  });
}

void ApdModem::initAnswered(std::string_view reply) {
  initPending_ = false;
  cmdTimer_.stop();
  initAnswer_ = reply == ErrorMsg ? InitAnswer::Error : InitAnswer::Ok;
}

bool ApdModem::waitForArmingReply(const std::function<bool()>& answered) {
  // While this wait runs, the reply goes to this modem's own receive handler and nowhere else,
  // and the modem raises no event: rings that follow the reply are held until it returns.
  ScopedValue waits(armWaits_, armWaits_ + 1);
  // Leaving the arming state (the port went away) ends any wait.
  return loop_.runUntil([&] { return state_ != ModemState::Arming || answered(); });
}

void ApdModem::enterArmed(bool afterReply) {
  cmdTimer_.stop();
  armingReplied_ = afterReply;
  state_ = ModemState::Armed;
  // What followed the reply in the same read came after it, so it counts; after a time-out
  // nothing received while arming may be taken for part of a ring.
  if (afterReply)
    matcher_.switchTo(kArmedReplies);
  else {
    matcher_.lookFor(kArmedReplies);
    callerId_.forgetHeldText();
  }
  ringsLeft_ = armedRings_;
  ringWaitTimer_.stop();
}

void ApdModem::ringArrived() {
  if (armedRings_ <= kReportRingsOnly) {
    raise(&ApdModem::OnModemRing, ModemState::Armed);
    return;
  }
  --ringsLeft_;
  ringWaitTimer_.start(ModemTiming::RingWaitTimeout, [this] { ringsLeft_ = armedRings_; });
  raise(&ApdModem::OnModemRing, ModemState::Armed);
  if (ringsLeft_ > 0) return;
  matcher_.lookFor({});
  ringWaitTimer_.stop();
  deliver(lifetime_.guard([this] { answerCall(); }));
}

void ApdModem::answerCall() {
  if (state_ != ModemState::Armed) return;
  sender_.send(AnswerCmd);
  enter(ModemState::Idle, {});
}

void ApdModem::dialAnswered(std::string_view reply) {
  if (reply == BusyMsg) {
    abandonDial(&ApdModem::OnModemBusy);
    return;
  }
  dialTimer_.stop();
  sender_.clear();
  DialResult result = ResultOf(reply);
  if (result == DialResult::Connect) {
    dropConnectedCall();
    return;
  }
  enter(ModemState::Idle, {});
  raiseDialEnded(result);
}

void ApdModem::dropConnectedCall() {
  // The modem is on line with the pager service: lowering DTR makes it hang up.
  enter(ModemState::Connected, {});
  port_.Line().setDataTerminalReady(false);
  dtrDropTimer_.start(ModemTiming::DTRDropHold, [this] {
    port_.Line().setDataTerminalReady(true);
    enter(ModemState::Idle, {});
    raiseDialEnded(DialResult::Connect);
  });
}

void ApdModem::abandonDial(Event event) {
  dialTimer_.stop();
  matcher_.lookFor({});
  sender_.clear();
  sender_.pause(ModemTiming::DelayFactor * 2);
  sender_.send(DialCancel);
  sender_.then([this] { dialCancelSent_ = true; });
  sender_.pause(ModemTiming::DelayFactor);
  sender_.then([this, event] {
    enter(ModemState::Idle, {});
    raise(event, ModemState::Idle);
  });
}

void ApdModem::stopTimers() {
  cmdTimer_.stop();
  dialTimer_.stop();
  ringWaitTimer_.stop();
  dtrDropTimer_.stop();
}

void ApdModem::deliver(std::function<void()> call) {
  if (armWaits_ > 0)
    held_.push_back(std::move(call));
  else
    loop_.post(std::move(call), "modem event");
}

void ApdModem::raise(Event event, ModemState expected) {
  // Runs only while the modem is still in the state the event belongs to.
  deliver(lifetime_.guard([this, event, expected] {
    if (state_ == expected && this->*event) (this->*event)();
  }));
}

void ApdModem::raiseDialEnded(DialResult result) {
  deliver(lifetime_.guard([this, result] {
    if (state_ == ModemState::Idle && OnDialEnded) OnDialEnded(result);
  }));
}

void ApdModem::raiseConnectedCallEnded() {
  deliver(lifetime_.guard([this] {
    if (OnDialEnded) OnDialEnded(DialResult::Connect);
  }));
}

void ApdModem::raiseLost() {
  // The call got through before the loss cut its drop short: that end is told first.
  if (std::exchange(stoppedInConnectedCall_, false)) raiseConnectedCallEnded();
  deliver(lifetime_.guard([this] {
    if (state_ == ModemState::Stopped && OnModemLost) OnModemLost();
  }));
}

void ApdModem::raiseCallerId(CallerId id) {
  deliver(lifetime_.guard([this, id = std::move(id)] {
    if (state_ != ModemState::Stopped && OnCallerId) OnCallerId(id);
  }));
}

}  // namespace zonbel
