/*
 * Folds the stream of watch events into one record for each call. A ring or a caller report opens
 * a call, later events add to it and set its flags, and an ending event hands the record out and
 * leaves the tracker empty. Events that arrive with no call open and cannot open one are dropped.
 */
#include "notify/CallHistoryTracker.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zonbel {

// These spellings must match the CHECK constraint of the calls table, or SQLite refuses the row.
const char* CallEndingName(CallEnding ending) {
  switch (ending) {
    case CallEnding::Paged:
      return "paged";
    case CallEnding::BusyThenPaged:
      return "busy-then-paged";
    case CallEnding::HungUp:
      return "hung-up";
    case CallEnding::Ignored:
      return "ignored";
    case CallEnding::Aborted:
      return "aborted";
    case CallEnding::PageFailed:
      return "page-failed";
  }
  return "page-failed";
}

std::optional<std::int64_t> UnixTimeOf(const std::string& isoTime) {
  std::tm fields{};
  char sign = 0;
  int offsetHours = 0, offsetMinutes = 0, used = 0;
  if (std::sscanf(isoTime.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &fields.tm_year, &fields.tm_mon,
                  &fields.tm_mday, &fields.tm_hour, &fields.tm_min, &fields.tm_sec, &used) != 6)
    return std::nullopt;
  const std::string zone = isoTime.substr(static_cast<std::size_t>(used));
  if (zone != "Z" &&
      (std::sscanf(zone.c_str(), "%c%2d:%2d", &sign, &offsetHours, &offsetMinutes) != 3 ||
       (sign != '+' && sign != '-')))
    return std::nullopt;
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  // timegm reads the fields as UTC whatever the machine's zone, and the offset is then taken out:
  // 14:05 at +01:00 becomes 13:05 UTC, 3600 seconds less.
  const std::int64_t asUtc = ::timegm(&fields);
  const std::int64_t offset = (std::int64_t{offsetHours} * 60 + offsetMinutes) * 60;
  return sign == '-' ? asUtc + offset : asUtc - offset;
}

std::optional<CallRecord> CallTracker::eventHappened(const NotifyEvent& event) {
  const std::string& id = event.id;
  const bool opens = id == "ring" || id == "caller";
  if (!call_) {
    if (opens) begin(event);
    return std::nullopt;
  }
  if (id == "ring" && event.rings == 1 && !call_->triggered) {
    std::optional<CallRecord> untold = end(CallEnding::HungUp);
    begin(event);
    return untold;
  }
  // Runs before the ending checks, so that a number or name carried by the ending event still
  // reaches the record.
  update(event);
  if (id == "countdown" || id == "page-now") call_->triggered = true;
  if (id == "dialed") call_->dialling = true;
  if (id == "busy" || id == "no-dialtone" || id == "modem-error") {
    // The failed attempt is over, so a modem lost before the next "dialed" leaves the call open;
    // `retried` stays set and later selects busy-then-paged.
    call_->dialling = false;
    call_->retried = true;
  }
  if (id == "hung-up") return end(CallEnding::HungUp);
  if (id == "aborted") return end(CallEnding::Aborted);
  if (id == "ignored") return end(CallEnding::Ignored);
  if (id == "call-ended")
    return end(call_->retried ? CallEnding::BusyThenPaged : CallEnding::Paged);
  if (id == "modem-lost" && call_->dialling) return end(CallEnding::PageFailed);
  return std::nullopt;
}

std::optional<CallRecord> CallTracker::finish() {
  if (!call_ || !call_->triggered) {
    call_.reset();
    return std::nullopt;
  }
  return end(CallEnding::PageFailed);
}

void CallTracker::begin(const NotifyEvent& event) {
  call_ = Call{};
  call_->record.startTime = event.time;
  call_->record.startUnix = UnixTimeOf(event.time).value_or(0);
  update(event);
}

void CallTracker::update(const NotifyEvent& event) {
  CallRecord& record = call_->record;
  // The count never falls, and an empty number or name does not erase one already known.
  record.rings = std::max(record.rings, event.rings);
  if (!event.callerNumber.empty()) record.number = event.callerNumber;
  if (!event.callerName.empty()) record.name = event.callerName;
}

std::optional<CallRecord> CallTracker::end(CallEnding ending) {
  // Needs an open call. The record is moved out before the reset destroys it.
  CallRecord record = std::move(call_->record);
  record.ending = ending;
  call_.reset();
  return record;
}

}  // namespace zonbel
