// The lock folder is anyone's: another user making and removing FIFOs and files under the
// device's lock name while the line opens and closes, again and again, never makes an opening
// hang and never gets a byte written into a FIFO. An opening finds the device either free or
// "ie_Open - device already open".
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "comm/DeviceLock.h"
#include "comm/TermiosSerialLine.h"
#include "components/Errors.h"
#include "components/PosixEventLoop.h"
#include "tests/comm/TestPty.h"
#include "tests/support/LockFolderRacer.h"
#include "tests/support/TempDir.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

TEST(LockFolderRace, OpeningsNeverHangAndNothingIsWrittenIntoAFifo) {
  constexpr int kPort = 5, kOpenings = 200;
  PosixEventLoop loop;
  TempDir folder{"zonbel-race"};
  TestPty pty(loop);
  pty.linkAs(folder.path(), kPort);
  TermiosSerialLine line(loop, folder.path().string());
  ASSERT_FALSE(LockFolders().empty());
  LockFolderRacer racer(LockFolders().front() / LockFileName(pty.slavePath()));
  int opened = 0, refused = 0;
  for (int i = 0; i < kOpenings; ++i) {
    // An opening that blocks ends the test here, with the signal's name.
    ::alarm(10);
    const auto start = std::chrono::steady_clock::now();
    try {
      line.open(kPort);
      ++opened;
      line.write("AT\r");
      line.close();
    } catch (const ProgramError& failure) {
      EXPECT_STREQ(failure.what(), "ie_Open - device already open");
      ++refused;
    }
    ::alarm(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "opening " << i;
  }
  EXPECT_EQ(racer.stop(), 0) << "bytes written into a FIFO under the lock's name";
  EXPECT_EQ(opened + refused, kOpenings);
  std::printf("%d openings: %d opened, %d refused (racing as %s)\n", kOpenings, opened, refused,
              racer.asNobody() ? "nobody" : "this user");
}

}  // namespace
}  // namespace zonbel::test
