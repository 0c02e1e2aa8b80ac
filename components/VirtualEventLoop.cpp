/*
 * Keeps timers and posted calls in one queue, ordered by due time and then by sequence number, and
 * moves a simulated clock forward as entries are taken. startTimer and post feed schedule; the run
 * functions take entries through runNextDueBy, which looks at ready descriptors first. timerKeys_
 * mirrors the queued timers so that stopTimer can find an entry by its id, so the two maps must
 * change together. A quit request is looked at between steps, so a step already begun finishes.
 */
#include "VirtualEventLoop.h"

#include <poll.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zonbel {

namespace {
constexpr std::time_t kDefaultWallTime = 865346709;  // Tue Jun 03 14:05:09 1997
}

VirtualEventLoop::VirtualEventLoop() : wallBase_(kDefaultWallTime) {}

std::time_t VirtualEventLoop::wallTime() const {
  // The cast cuts to whole seconds: 2999 ms after the wall time was set adds 2 seconds.
  auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now_ - wallSetAt_);
  return wallBase_ + static_cast<std::time_t>(elapsed.count());
}

std::tm VirtualEventLoop::localTime() const {
  // The virtual wall clock is kept as local time already, so no time zone applies.
  std::time_t seconds = wallTime();
  std::tm broken{};
  gmtime_r(&seconds, &broken);
  return broken;
}

void VirtualEventLoop::setWallTime(std::time_t localSeconds) {
  wallBase_ = localSeconds;
  // Restarts the elapsed count; otherwise time that passed before this call would be added to the
  // new base.
  wallSetAt_ = now_;
}

EventLoop::TimerId VirtualEventLoop::startTimer(Millis interval, bool repeating,
                                                Callback callback, std::string label) {
  TimerId id = nextId_++;
  schedule(now_ + interval, Entry{id, interval, repeating, std::move(callback), std::move(label)});
  return id;
}

void VirtualEventLoop::stopTimer(TimerId id) {
  // An id is absent once its one-shot timer was taken from the queue. A repeating timer is queued
  // again before its handler runs, so that handler can stop it here.
  auto found = timerKeys_.find(id);
  if (found == timerKeys_.end()) return;
  queue_.erase(found->second);
  timerKeys_.erase(found);
}

void VirtualEventLoop::post(Callback callback, std::string label) {
  // Id 0 marks a posted call: it gets no timerKeys_ entry, so stopTimer cannot reach it.
  schedule(now_, Entry{0, Millis(0), false, std::move(callback), std::move(label)});
}

void VirtualEventLoop::schedule(Millis due, Entry entry) {
  // The rising sequence keeps keys unique and settles ties: of two entries due at 500 ms, the one
  // scheduled first runs first.
  Key key{due, nextSequence_++};
  if (entry.id != 0) timerKeys_[entry.id] = key;
  queue_.emplace(key, std::move(entry));
}

EventLoop::WatchId VirtualEventLoop::watchDescriptor(int fd, Readiness readiness, Callback callback,
                                                     std::string label) {
  const WatchId id = nextWatch_++;
  watches_[id] = Watch{fd, readiness, std::move(callback), true, std::move(label)};
  return id;
}

void VirtualEventLoop::setWatchEnabled(WatchId id, bool enabled) {
  if (auto found = watches_.find(id); found != watches_.end()) found->second.enabled = enabled;
}

bool VirtualEventLoop::runReadyDescriptors(Millis wait) {
  std::vector<pollfd> polled;
  std::vector<WatchId> ids;
  for (const auto& [id, watch] : watches_) {
    if (!watch.enabled) continue;
    const short events = watch.readiness == Readiness::Readable ? POLLIN : POLLOUT;
    polled.push_back(pollfd{watch.fd, events, 0});
    ids.push_back(id);
  }
  if (polled.empty()) return false;
  // A time-out (0) and an error (-1) both count as nothing ready.
  if (::poll(polled.data(), polled.size(), static_cast<int>(wait.count())) <= 0) return false;
  bool ran = false;
  for (std::size_t i = 0; i < polled.size(); ++i) {
    // poll also reports errors and hang-ups that were not asked for, and those run the handler
    // too.
    if (polled[i].revents == 0) continue;
    // An earlier handler of this round may have removed or paused this watch.
    auto found = watches_.find(ids[i]);
    if (found == watches_.end() || !found->second.enabled) continue;
    // A copy, since the handler may remove its own watch and so destroy the stored function while
    // it runs.
    Callback callback = found->second.callback;
    dispatch(callback);
    ran = true;
  }
  return ran;
}

bool VirtualEventLoop::waitForDescriptors(const std::function<bool()>& done, Millis realLimit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + realLimit;
  while (!done() && !quitRequested_) {
    runPending();
    if (done()) break;
    const auto left = std::chrono::duration_cast<Millis>(end - Clock::now());
    if (left <= Millis(0)) break;
    // Short waits let `done` and a quit be looked at again: with 120 ms left and nothing arriving,
    // the waits are about 50, 50 and 20 ms.
    runReadyDescriptors(std::min(left, Millis(50)));
  }
  return done();
}

bool VirtualEventLoop::runNextDueBy(std::optional<Millis> deadline) {
  // A round of ready descriptors counts as the event, whatever the deadline, and leaves the clock
  // alone.
  if (!watches_.empty() && runReadyDescriptors(Millis(0))) return true;
  if (queue_.empty()) return false;
  auto first = queue_.begin();
  // An entry due exactly at the deadline still runs; runPending, with its span of zero, relies on
  // this.
  if (deadline && first->first.due > *deadline) return false;
  Key key = first->first;
  // The entry leaves both maps before its handler runs, so a nested wait inside the handler cannot
  // run it again.
  Entry entry = std::move(first->second);
  queue_.erase(first);
  if (entry.id != 0) timerKeys_.erase(entry.id);
  // After a stall or a nested wait the entry may be overdue; the clock must not go back to it.
  if (key.due > now_) now_ = key.due;
  if (entry.repeating) {
    // Re-armed before the handler runs, from the due time, like Qt's repeating timers; ticks
    // missed while the program stood still are dropped.
    Callback copy = entry.callback;
    Millis next = key.due + entry.interval;
    // With an interval of 100, a tick due at 100 but run at 350 would come next at 200, already
    // past, so it is set to 450.
    schedule(next > now_ ? next : now_ + entry.interval, entry);
    dispatch(copy);
  } else {
    dispatch(entry.callback);
  }
  return true;
}

void VirtualEventLoop::runFor(Millis span) {
  Millis end = now_ + span;
  while (!quitRequested_ && runNextDueBy(end)) {
  }
  if (now_ < end) now_ = end;
}

bool VirtualEventLoop::runUntil(const std::function<bool()>& done, Millis limit) {
  Millis end = now_ + limit;
  while (!done()) {
    if (quitRequested_ || !runNextDueBy(end)) {
      // The clock reaches the limit before `done` is asked a last time, as the answer may depend
      // on the time.
      if (now_ < end && !quitRequested_) now_ = end;
      return done();
    }
  }
  return true;
}

bool VirtualEventLoop::runUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (quitRequested_) return false;
    if (runNextDueBy(std::nullopt)) continue;
    // Only a descriptor can still bring something: wait for it in real time.
    if (watches_.empty()) throw std::logic_error("virtual event loop ran dry inside a nested wait");
    runReadyDescriptors(Millis(50));
  }
  return true;
}

std::string VirtualEventLoop::describePending() const {
  std::ostringstream out;
  for (const auto& [key, entry] : queue_) {
    out << key.due.count() << " ms: " << (entry.label.empty() ? "(unnamed)" : entry.label)
        << (entry.repeating ? " every " + std::to_string(entry.interval.count()) + " ms" : "")
        << '\n';
  }
  return out.str();
}

}  // namespace zonbel
