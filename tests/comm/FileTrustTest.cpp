// The trust rule on its own: whose files and devices the program may act on.
#include <gtest/gtest.h>

#include "comm/FileTrust.h"

namespace zonbel {
namespace {

constexpr uid_t kUser = 1000, kOther = 1001, kRoot = 0;

// Owner, permission bits and kind against the running user; the reason names the first fault.
TEST(FileTrust, OwnerModeAndKindDecide) {
  struct Case {
    FileKind kind;
    uid_t owner;
    mode_t mode;
    uid_t user;
    const char* reason;
    bool groupOfOwnerAlone = false;
  } cases[] = {
      {FileKind::File, kUser, 0600, kUser, ""},
      {FileKind::File, kUser, 0644, kUser, ""},
      {FileKind::File, kRoot, 0644, kUser, ""},
      {FileKind::File, kRoot, 0444, kUser, ""},
      {FileKind::File, kUser, 0664, kUser, "may be written by its group"},
      {FileKind::File, kUser, 0646, kUser, "may be written by others"},
      {FileKind::File, kUser, 0666, kUser, "may be written by others"},
      {FileKind::File, kOther, 0600, kUser, "is owned by user 1001, neither you nor root"},
      {FileKind::File, kOther, 0644, kRoot, "is owned by user 1001, neither you nor root"},
      {FileKind::Folder, kUser, 0755, kUser, ""},
      {FileKind::Folder, kUser, 0700, kUser, ""},
      {FileKind::Folder, kRoot, 0755, kUser, ""},
      {FileKind::Folder, kUser, 0775, kUser, "may be written by its group"},
      {FileKind::Folder, kRoot, 01777, kUser, "may be written by others"},  // sticky: no exception
      {FileKind::Folder, kRoot, 01770, kRoot, "may be written by its group"},
      {FileKind::Folder, kOther, 0700, kRoot, "is owned by user 1001, neither you nor root"},
      // A group of the owner's own (a group per user): its write bit lets nobody else in.
      {FileKind::File, kUser, 0664, kUser, "", true},
      {FileKind::Folder, kUser, 0775, kUser, "", true},
      {FileKind::Folder, kUser, 0777, kUser, "may be written by others", true},
      {FileKind::Folder, kOther, 0775, kUser, "is owned by user 1001, neither you nor root", true},
      {FileKind::Link, kUser, 0777, kUser, ""},  // a link's own mode means nothing
      {FileKind::Link, kRoot, 0777, kUser, ""},
      {FileKind::Link, kOther, 0777, kRoot, "is owned by user 1001, neither you nor root"},
      {FileKind::Link, kOther, 0777, kUser, "is owned by user 1001, neither you nor root"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DistrustReason({c.kind, c.owner, c.mode, c.groupOfOwnerAlone}, c.user), c.reason)
        << "kind " << static_cast<int>(c.kind) << ", owner " << c.owner << ", mode " << std::oct
        << c.mode << std::dec << ", user " << c.user << ", own group " << c.groupOfOwnerAlone;
}

TEST(FileTrust, RootOpensNoDeviceOfAnotherUser) {
  struct Case {
    uid_t owner, user;
    bool foreign;
  } cases[] = {
      {kRoot, kRoot, false},   // root:dialout serial devices
      {kUser, kRoot, true},    // a user's pseudo-terminal or console
      {kUser, kUser, false},   // a user's own pseudo-terminal
      {kOther, kUser, false},  // the system's permissions decide for an ordinary user
      {kRoot, kUser, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ForeignDevice(c.owner, c.user), c.foreign) << c.owner << " " << c.user;
}

}  // namespace
}  // namespace zonbel
