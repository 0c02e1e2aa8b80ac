#pragma once
// The program watching the line, ready for rings: started, OK pressed, the modem armed.
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {

class PagingFixture : public ProgramFixture {
 protected:
  // Start-up with the given trigger and minutes, then OK; returns once the modem is armed.
  void startWatching(const std::string& rings = "2", const std::string& minutes = "5") {
    start();
    form().RingsToTrigger.setText(rings);
    form().Minutes.setText(minutes);
    click(okButton());
    ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
  }
  // Where the line watch stands.
  WatchPhase phase() { return form().WatchStatus().phase; }
  // Runs until the status line shows `text`, at most `limit`; true when it did.
  bool runUntilStatus(const std::string& text, Millis limit = 10min) {
    return loop.runUntil([&] { return status() == text; }, limit);
  }
  // How many dial commands the modem received, and the virtual time of the last, in ms.
  long dialCount() const {
    long count = 0;
    for (const auto& [at, bytes] : sent()) count += bytes.rfind("ATDT", 0) == 0;
    return count;
  }
  long lastDialAt() const {
    long at = -1;
    for (const auto& [when, bytes] : sent())
      if (bytes.rfind("ATDT", 0) == 0) at = when;
    return at;
  }
  // Rings `count` times, `gap` apart, the first now.
  void ringBurst(int count, Millis gap = 6s) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) loop.runFor(gap);
      ring();
      loop.runPending();
    }
  }
};

}  // namespace zonbel::test
