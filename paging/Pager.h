#pragma once
// Watching the line and paging: entering and leaving watch mode, the page dial, ring counting,
// the countdown, the busy retry and the re-arm after a dial time-out. It works on the main
// window's parts, which the window lends it.
#include <functional>
#include <string>
#include <vector>

#include "comm/ApdComPort.h"
#include "comm/ApdModem.h"
#include "components/Application.h"
#include "components/Controls.h"
#include "components/EventLoop.h"
#include "components/TTimer.h"
#include "paging/WatchState.h"

namespace zonbel {

struct PagingParts {
  EventLoop& loop;
  Application& application;
  WatchState& state;
  MaskEdit& RingsToTrigger;
  MaskEdit& Minutes;
  Edit& Number;
  MaskEdit& Seconds;
  Edit& Send;
  MaskEdit& WhichCom;
  Button& BitBtn3;
  Panel& Panel1;
  TTimer& MinuteTimer;
  TTimer& ResetRinger;
  TTimer& ResetToAnswer;
  TTimer& AutoOK;
  ApdComPort& ApdComPort1;
  ApdModem& ApdModem1;
  std::vector<Control*> settingsControls;  // the fourteen, in their fixed order
  std::function<void(const std::string&)> AddLogEntry;
};

class Pager {
 public:
  explicit Pager(PagingParts parts) : p_(std::move(parts)) {}

  void StartWatch();
  void StopWatch();
  void DialPager();
  void BitBtn1Click();

  void ApdModem1ModemRing();
  void ResetRingerTimer();
  void MinuteTimerTimer();
  void BitBtn3Click();
  void ApdModem1ModemBusy();
  void ApdModem1DialTimedOut();
  void ResetToAnswerTimer();

 private:
  std::int32_t fieldNumber(const Edit& field) const;
  PagingParts p_;
};

}  // namespace zonbel
