// A lock left behind that the line took over to open the modem's port is some other
// program's: the call log says so.
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

class LockTakenOver : public ProgramFixture {};

TEST_F(LockTakenOver, IsLogged) {
  start();
  line.onStaleLockTakenOver(2);
  EXPECT_EQ(logMessages().back(), "Stale Lock Taken Over On COM2");
}

}  // namespace
}  // namespace zonbel::test
