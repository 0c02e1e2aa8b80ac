// Which device a port number opens, and the texts for a device that would not open.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "comm/DevicePath.h"
#include "comm/OpenFailure.h"
#include "tests/support/TempDir.h"

namespace zonbel {
namespace {

namespace fs = std::filesystem;

TEST(DevicePath, ALinkOrFileInTheProgramFolderWinsOverTheSerialDevice) {
  test::TempDir dir;
  fs::create_symlink("/dev/null", dir.path() / "COM2");
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "COM4");  // dangling
  { std::ofstream(dir.path() / "COM9") << ""; }
  std::string folder = dir.path().string();
  EXPECT_EQ(DevicePathFor(2, folder), folder + "/COM2");
  // The link itself counts, not its target. A check that follows links would find nothing here and
  // fall back to /dev/ttyS3.
  EXPECT_EQ(DevicePathFor(4, folder), folder + "/COM4");
  EXPECT_EQ(DevicePathFor(9, folder), folder + "/COM9");
  // Without an entry in the folder the serial device is numbered from zero, one below the port
  // number: 1 gives ttyS0 and 3 gives ttyS2.
  EXPECT_EQ(DevicePathFor(1, folder), "/dev/ttyS0");
  EXPECT_EQ(DevicePathFor(3, folder), "/dev/ttyS2");
}

TEST(DevicePath, ALinkIsFollowedToTheDeviceItselfAndADanglingOneKeptAsItIs) {
  test::TempDir dir;
  fs::path device = dir.path() / "ttyACM0";
  { std::ofstream(device) << ""; }
  fs::create_symlink(device, dir.path() / "by-id");
  fs::create_symlink(dir.path() / "by-id", dir.path() / "COM2");  // a link to a link
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "COM4");
  // Both links are followed, COM2 to by-id to ttyACM0. The expected path is made canonical too,
  // because the temporary folder may itself lie behind a link.
  EXPECT_EQ(ResolvedDevice((dir.path() / "COM2").string()), fs::canonical(device).string());
  // With no target to resolve to, the path comes back unchanged instead of empty or as an error.
  EXPECT_EQ(ResolvedDevice((dir.path() / "COM4").string()), (dir.path() / "COM4").string());
  EXPECT_EQ(ResolvedDevice("/dev/ttyS9"), "/dev/ttyS9");
}

struct FailureCase {
  int error;
  const char* text;
};

TEST(OpenFailure, SystemErrorsBecomeThePortsTexts) {
  // Three errors share the missing-port text and two the already-open text; EIO and ENOTTY stand
  // for errors that keep the system's wording.
  const FailureCase cases[] = {
      {ENOENT, "ie_BadId - Specified comport doesn't exist"},
      {ENXIO, "ie_BadId - Specified comport doesn't exist"},
      {ENODEV, "ie_BadId - Specified comport doesn't exist"},
      {EACCES, "ie_Open - device already open"},
      {EBUSY, "ie_Open - device already open"},
      {EIO, std::strerror(EIO)},
      {ENOTTY, std::strerror(ENOTTY)},
  };
  for (const FailureCase& c : cases) EXPECT_EQ(OpenFailureText(c.error), c.text) << c.error;
}

TEST(OpenFailure, ADeviceTheUserMayNotUseKeepsTheSystemsText) {
  // The same EACCES without the second argument gives "device already open", so false is what
  // selects the system's text.
  EXPECT_EQ(OpenFailureText(EACCES, false), std::strerror(EACCES));
}

}  // namespace
}  // namespace zonbel
