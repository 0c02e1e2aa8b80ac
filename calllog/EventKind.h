#pragma once
// The kinds of event the program tells of: each call-log line the program writes is one of
// them, and so is a ring, which has no line of its own. The watch, the window and the run
// report events by kind; notify/EventKinds gives each its stable id.
namespace zonbel {

// In the order the README's Events table lists them.
enum class EventKind {
  Started,              // "Zonbel Initiated"
  Ring,                 // "2 Ring(s) Detected": no log line
  Caller,               // "Caller 2220002222 Modem B"
  Ignored,              // "Caller Ignored: Sales Robot"
  PageNow,              // "Paging At Once: Mum"
  Countdown,            // "Countdown Initiated"
  Aborted,              // "Countdown Aborted"
  HungUp,               // "User Hung-Up Before Trigger"
  Dialed,               // "Dialed Pager"
  Busy,                 // "Busy, Reseting Timer"
  NoDialTone,           // "No Dial Tone, Reseting Timer"
  ModemError,           // "Modem Error, Reseting Timer"
  CallEnded,            // "Pager Call Ended: No Carrier" (Voice, Connect, No Answer)
  ModemLost,            // "Modem Lost On COM2"
  ModemBack,            // "Modem Back On COM2"
  PageHeld,             // "Page Held Until Modem Returns"
  InitRefused,          // "Modem Init Refused"
  InitUnanswered,       // "Modem Init Unanswered"
  SettingsRefused,      // "zonbel.ini Refused, Others Could Change It"
  LockTakenOver,        // "Stale Lock Taken Over On COM2"
  Reloaded,             // "Settings Read Again"
  RemoteCommand,        // "Test Page From MQTT", "Countdown Aborted From MQTT"
  EventProgramTrouble,  // "Event Program Failed"...
  MqttTrouble,          // "MQTT Broker Unreachable", "MQTT Events Dropped"
  HistoryTrouble,       // the call history could not be opened or written
};

// How many kinds there are: one more than the last above, which stays last.
inline constexpr int kEventKindCount = static_cast<int>(EventKind::HistoryTrouble) + 1;

}  // namespace zonbel
