#include "EventLoop.h"

#include <cstdio>

#include "Errors.h"

namespace zonbel {

void EventLoop::dispatch(const Callback& handler) noexcept {
  beforeDispatch();
  try {
    handler();
  } catch (const SilentAbort&) {
    // the silent abort ends the handler and nothing more
  } catch (const std::exception& failure) {
    show(failure);
  } catch (...) {
    show(ProgramError("Unknown failure"));
  }
  afterDispatch();
}

void EventLoop::show(const std::exception& failure) noexcept {
  // Once the program is ending, a handler cut short by that ending (a wait for the modem ends
  // with "Got quit message") has nothing to tell: the user asked for the stop.
  if (quitRequested()) return;
  try {
    if (exceptionDisplay_) {
      exceptionDisplay_(failure);
      return;
    }
  } catch (...) {
    // a display that fails itself must not take the loop down
  }
  std::fprintf(stderr, "zonbel: %s.\n", failure.what());
}

}  // namespace zonbel
