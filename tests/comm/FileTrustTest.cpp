// The trust rule on its own: whose files and devices the program may act on, and a path
// judged from "/" down on real folders.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comm/FileTrust.h"
#include "tests/support/AsUser.h"
#include "tests/support/TempDir.h"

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

// On the way down a sticky folder's write bits let nobody else touch what it holds; every
// other fault counts as in the folder that holds the file.
TEST(FileTrust, AStickyFolderIsPassedOnTheWayDownOnly) {
  struct Case {
    uid_t owner;
    mode_t mode;
    const char* onTheWay;
    const char* holding;
  } cases[] = {
      {kRoot, 01777, "", "may be written by others"},  // /tmp
      {kRoot, 01770, "", "may be written by its group"},
      {kRoot, 0777, "may be written by others", "may be written by others"},
      {kRoot, 0775, "may be written by its group", "may be written by its group"},
      {kOther, 01777, "is owned by user 1001, neither you nor root",
       "is owned by user 1001, neither you nor root"},
      {kUser, 01755, "", ""},
  };
  for (const Case& c : cases) {
    const FileFacts facts{FileKind::Folder, c.owner, c.mode};
    EXPECT_EQ(DistrustReasonOnTheWay(facts, kUser), c.onTheWay) << std::oct << c.mode;
    EXPECT_EQ(DistrustReason(facts, kUser), c.holding) << std::oct << c.mode;
  }
  // A file's sticky bit means nothing.
  EXPECT_EQ(DistrustReasonOnTheWay({FileKind::File, kUser, 01666}, kUser),
            "may be written by others");
}

// A group of the owner's own lets nobody else in only when no account the system keeps puts
// anyone else in it.
TEST(FileTrust, TheOwnersOwnGroupHasNobodyElseByAnyAccount) {
  auto alone = [] {
    GroupAccounts a;
    a.known = true;
    a.groupName = a.ownerName = "ann";
    a.group = a.ownerPrimaryGroup = 1000;
    a.primaryGroupOf = {kUser};
    a.processUser = kUser;
    a.heldByProcess = true;
    return a;
  };
  struct Case {
    const char* what;
    void (*change)(GroupAccounts&);
    bool alone;
  } cases[] = {
      {"the owner's group, held by the owner's process", [](GroupAccounts&) {}, true},
      {"the owner listed as its member", [](GroupAccounts& a) { a.listedMembers = {"ann"}; }, true},
      {"another listed member",
       [](GroupAccounts& a) {
         a.listedMembers = {"ann", "bob"};
       },
       false},
      {"another account's primary group",
       [](GroupAccounts& a) { a.primaryGroupOf.push_back(kOther); }, false},
      {"held by another user's process", [](GroupAccounts& a) { a.processUser = kOther; }, false},
      {"held by root's process", [](GroupAccounts& a) { a.processUser = kRoot; }, false},
      {"not held by another user's process",
       [](GroupAccounts& a) {
         a.processUser = kOther;
         a.heldByProcess = false;
       },
       true},
      {"named otherwise", [](GroupAccounts& a) { a.groupName = "staff"; }, false},
      {"not the owner's primary group", [](GroupAccounts& a) { a.ownerPrimaryGroup = 100; }, false},
      {"group 0", [](GroupAccounts& a) { a.group = a.ownerPrimaryGroup = 0; }, false},
      {"accounts not found", [](GroupAccounts& a) { a.known = false; }, false},
  };
  for (const Case& c : cases) {
    GroupAccounts accounts = alone();
    c.change(accounts);
    EXPECT_EQ(GroupOfOwnerAlone(accounts, kUser), c.alone) << c.what;
  }
}

// Whether `group` is `owner`'s alone, as a child running as `user` with `groups` as its
// supplementary groups finds it on this machine's accounts: 1 alone, 0 not, 2 no such user.
int AloneAsSeenBy(uid_t user, gid_t primary, std::vector<gid_t> groups, gid_t group, uid_t owner) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(primary) != 0 ||
        ::setuid(user) != 0)
      ::_exit(2);
    ::_exit(GroupOfOwnerAlone(SystemGroupAccounts(group, owner), owner) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A process of another user that holds the owner's group is a member that no account file
// lists: the group's write bit then lets that user in.
TEST(FileTrust, AnotherUsersProcessHoldingTheGroupIsAMember) {
  const passwd* owner = ::getpwnam("daemon");
  if (::geteuid() != 0 || !owner) GTEST_SKIP() << "needs root and daemon";
  const gid_t group = owner->pw_gid;
  const uid_t ownerUid = owner->pw_uid;
  const passwd* other = ::getpwnam("nobody");  // the same buffer as daemon's: read first
  if (!other) GTEST_SKIP() << "needs nobody";
  const uid_t otherUid = other->pw_uid;
  const gid_t otherGroup = other->pw_gid;
  if (AloneAsSeenBy(ownerUid, group, {}, group, ownerUid) != 1)
    GTEST_SKIP() << "daemon's group is not daemon's alone on this machine";
  EXPECT_EQ(AloneAsSeenBy(otherUid, otherGroup, {}, group, ownerUid), 1);
  EXPECT_EQ(AloneAsSeenBy(otherUid, otherGroup, {group}, group, ownerUid), 0);
  EXPECT_EQ(AloneAsSeenBy(otherUid, group, {}, group, ownerUid), 0);
}

namespace fs = std::filesystem;

uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

// What stands at one place of a path under the test's root-owned folder.
struct Place {
  const char* name;
  uid_t owner;
  mode_t mode;
  const char* linkTo = nullptr;  // a link to this path (under the test's folder) instead
};

// A path made of places from the test's folder down, and what root and nobody are told of
// it: "" trusted, else the place at fault (relative to the test's folder) and the reason.
struct PathCase {
  const char* what;
  std::vector<Place> places;
  const char* path;  // judged, under the test's folder
  const char* rootTold;
  const char* nobodyTold;
};

constexpr uid_t kNobodyMark = 99999;  // stands for nobody's id in the table

// clang-format off
const PathCase kPathCases[] = {
    {"root's folders", {{"a", kRoot, 0755}, {"a/b", kRoot, 0755}}, "a/b", "", ""},
    {"nobody's folder under root's", {{"a", kRoot, 0755}, {"a/b", kNobodyMark, 0755}}, "a/b",
     "a/b is owned by user N, neither you nor root", ""},
    {"nobody's folder two levels up", {{"a", kNobodyMark, 0755}, {"a/b", kRoot, 0755},
     {"a/b/c", kRoot, 0755}}, "a/b/c", "a is owned by user N, neither you nor root", ""},
    {"a folder above that others may write", {{"a", kRoot, 0777}, {"a/b", kRoot, 0755}}, "a/b",
     "a may be written by others", "a may be written by others"},
    {"a folder above that its group may write", {{"a", kRoot, 0775}, {"a/b", kRoot, 0755}},
     "a/b", "a may be written by its group", "a may be written by its group"},
    {"a sticky folder above", {{"a", kRoot, 01777}, {"a/b", kRoot, 0755}}, "a/b", "", ""},
    {"a sticky folder holding it", {{"a", kRoot, 01777}}, "a", "a may be written by others",
     "a may be written by others"},
    {"root's link to root's folder", {{"a", kRoot, 0755}, {"l", kRoot, 0, "a"}}, "l", "", ""},
    {"nobody's link to root's folder", {{"a", kRoot, 0755}, {"l", kNobodyMark, 0, "a"}}, "l",
     "l is owned by user N, neither you nor root", ""},
    {"nobody's link one level higher", {{"a", kRoot, 0755}, {"a/b", kRoot, 0755},
     {"l", kNobodyMark, 0, "a"}}, "l/b", "l is owned by user N, neither you nor root", ""},
    {"a link into a folder others may write", {{"o", kRoot, 0777}, {"o/b", kRoot, 0755},
     {"l", kRoot, 0, "o/b"}}, "l", "o may be written by others", "o may be written by others"},
    {"a link in a link's folder", {{"a", kRoot, 0755}, {"a/b", kRoot, 0755},
     {"a/l", kRoot, 0, "a/b"}, {"m", kRoot, 0, "a/l"}}, "m", "", ""},
    {"a link back up with ..", {{"a", kRoot, 0755}, {"o", kRoot, 0777}, {"o/b", kRoot, 0755},
     {"a/l", kRoot, 0, "a/../o/b"}}, "a/l", "o may be written by others",
     "o may be written by others"},
    {"a folder not there", {{"a", kRoot, 0755}}, "a/missing/more", "", ""},
};
// clang-format on

void makePlace(const fs::path& root, const Place& place) {
  const fs::path at = root / place.name;
  const uid_t owner = place.owner == kNobodyMark ? NobodyUid() : place.owner;
  if (place.linkTo) {
    // Relative to the link's folder, so that the walk follows it as the kernel would.
    fs::create_symlink(fs::relative(root / place.linkTo, at.parent_path()), at);
    EXPECT_EQ(::lchown(at.c_str(), owner, owner), 0);
    return;
  }
  fs::create_directory(at);
  EXPECT_EQ(::chown(at.c_str(), owner, owner), 0);
  EXPECT_EQ(::chmod(at.c_str(), place.mode), 0);
}

// What each case tells `uid`, judged in a child running as that user: one line a case.
std::vector<std::string> toldAs(uid_t uid, const std::vector<fs::path>& paths) {
  const std::string all = test::OutputAs(uid, [&] {
    std::string lines;
    for (const fs::path& path : paths)
      lines += JudgedPath::Walk(path.string(), JudgedPath::Ends::InFolder).refusal() + "\n";
    return lines;
  });
  std::vector<std::string> told;
  for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
    told.push_back(all.substr(at, end - at));
  return told;
}

std::string expectedTold(const char* told, const fs::path& root) {
  std::string text = told;
  if (text.empty()) return text;
  auto user = text.find("user N");
  if (user != std::string::npos) text.replace(user, 6, "user " + std::to_string(NobodyUid()));
  return (root / text).string();
}

// Every folder from "/" down and every link on the way, judged for root and for nobody.
TEST(FileTrustPath, EachFolderAndLinkFromTheTopDown) {
  if (::geteuid() != 0) GTEST_SKIP() << "making folders of other users needs root";
  test::TempDir tempDir("zonbel-path");
  ::chmod(tempDir.path().c_str(), 0755);
  std::vector<fs::path> roots, judged;
  for (const PathCase& c : kPathCases) {
    roots.push_back(tempDir.path() / std::to_string(roots.size()));
    fs::create_directory(roots.back());
    ::chmod(roots.back().c_str(), 0755);
    for (const Place& place : c.places) makePlace(roots.back(), place);
    judged.push_back(roots.back() / c.path);
  }
  const std::vector<std::string> asRoot = toldAs(0, judged), asNobody = toldAs(NobodyUid(), judged);
  ASSERT_EQ(asRoot.size(), judged.size());
  ASSERT_EQ(asNobody.size(), judged.size());
  for (std::size_t i = 0; i < judged.size(); ++i) {
    SCOPED_TRACE(kPathCases[i].what);
    EXPECT_EQ(asRoot[i], expectedTold(kPathCases[i].rootTold, roots[i]));
    EXPECT_EQ(asNobody[i], expectedTold(kPathCases[i].nobodyTold, roots[i]));
  }
}

// A folder made on the way is judged as any other, and only under a folder that passed.
TEST(FileTrustPath, MissingFoldersAreMadeOnlyUnderTrustedOnes) {
  test::TempDir tempDir("zonbel-make");
  JudgedPath made =
      JudgedPath::Walk((tempDir.path() / "a/b").string(), JudgedPath::Ends::InFolder, true);
  EXPECT_TRUE(made.reached()) << made.refusal();
  EXPECT_TRUE(fs::is_directory(tempDir.path() / "a/b"));
  ::chmod(tempDir.path().c_str(), 0777);
  JudgedPath refused =
      JudgedPath::Walk((tempDir.path() / "c/d").string(), JudgedPath::Ends::InFolder, true);
  ::chmod(tempDir.path().c_str(), 0700);
  EXPECT_EQ(refused.refusal(), tempDir.path().string() + " may be written by others");
  EXPECT_FALSE(fs::exists(tempDir.path() / "c"));
}

// A file's links are followed hop by hop to the file at their end, in the folder it is in.
TEST(FileTrustPath, AFilesLinksLeadToTheFolderThatHoldsIt) {
  test::TempDir tempDir("zonbel-file");
  fs::create_directories(tempDir.path() / "real");
  std::ofstream(tempDir.path() / "real" / "file") << "x";
  fs::create_symlink("real/file", tempDir.path() / "first");
  fs::create_symlink(tempDir.path() / "first", tempDir.path() / "second");
  JudgedPath walk =
      JudgedPath::Walk((tempDir.path() / "second").string(), JudgedPath::Ends::InFile);
  ASSERT_TRUE(walk.reached()) << walk.refusal();
  EXPECT_TRUE(walk.throughLink());
  EXPECT_EQ(walk.shownPath(), (tempDir.path() / "real" / "file").string());
  fs::create_symlink("loop", tempDir.path() / "loop");
  JudgedPath loop = JudgedPath::Walk((tempDir.path() / "loop").string(), JudgedPath::Ends::InFile);
  EXPECT_EQ(loop.error(), ELOOP);
}

}  // namespace
}  // namespace zonbel
