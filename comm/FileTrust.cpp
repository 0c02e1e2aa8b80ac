#include "comm/FileTrust.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "components/TextHelpers.h"

namespace zonbel {

namespace {

std::string ownerReason(uid_t owner) {
  return "is owned by user " + std::to_string(owner) + ", neither you nor root";
}

// "<path> <reason>" for what `path` names without following a last link; empty when it may be
// trusted or is not there.
std::string judgeEntry(const std::string& path, bool followLast) {
  struct stat status {};
  int found = followLast ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
  if (found != 0) return {};
  std::string reason = DistrustReason(FactsOf(status), ::geteuid());
  return reason.empty() ? reason : path + " " + reason;
}

// Where the link at `path` leads; empty when it cannot be read.
std::string nextInChain(const std::string& path) {
  std::error_code error;
  std::filesystem::path to = std::filesystem::read_symlink(path, error);
  if (error) return {};
  return to.is_absolute() ? to.string() : FolderOf(path) + "/" + to.string();
}

// Whether another user has `gid` as the primary group in the password database.
bool primaryGroupOfAnother(gid_t gid, uid_t uid) {
  bool another = false;
  ::setpwent();
  while (const passwd* entry = ::getpwent())
    if (entry->pw_gid == gid && entry->pw_uid != uid) another = true;
  ::endpwent();
  return another;
}

// Whether group `gid` is the one a system with a group per user made for `uid`: named after the
// user, the user's primary group, no other member, no one else's primary group. Group 0 never
// is: processes of other users are given it as their group on some systems.
bool groupOfOwnerAlone(gid_t gid, uid_t uid) {
  if (gid == 0) return false;
  std::vector<char> buffer(16384);
  passwd user{}, *userFound = nullptr;
  group grp{}, *groupFound = nullptr;
  if (::getpwuid_r(uid, &user, buffer.data(), buffer.size() / 2, &userFound) != 0 || !userFound)
    return false;
  if (::getgrgid_r(gid, &grp, buffer.data() + buffer.size() / 2, buffer.size() / 2, &groupFound) !=
          0 ||
      !groupFound)
    return false;
  if (user.pw_gid != gid || std::strcmp(grp.gr_name, user.pw_name) != 0) return false;
  for (char** member = grp.gr_mem; *member; ++member)
    if (std::strcmp(*member, user.pw_name) != 0) return false;
  return !primaryGroupOfAnother(gid, uid);
}

}  // namespace

std::string DistrustReason(const FileFacts& facts, uid_t user) {
  if (facts.owner != user && facts.owner != 0) return ownerReason(facts.owner);
  if (facts.kind == FileKind::Link) return {};
  if (facts.mode & S_IWOTH) return "may be written by others";
  if ((facts.mode & S_IWGRP) && !facts.groupOfOwnerAlone) return "may be written by its group";
  return {};
}

FileFacts FactsOf(const struct stat& status) {
  FileKind kind = S_ISDIR(status.st_mode)   ? FileKind::Folder
                  : S_ISLNK(status.st_mode) ? FileKind::Link
                                            : FileKind::File;
  bool ownGroup = (status.st_mode & S_IWGRP) && groupOfOwnerAlone(status.st_gid, status.st_uid);
  return {kind, status.st_uid, static_cast<mode_t>(status.st_mode & 07777), ownGroup};
}

bool ForeignDevice(uid_t owner, uid_t user) { return user == 0 && owner != 0; }

std::string WhyDistrusted(const std::string& path, LinkTarget target) {
  constexpr int kMaxLinkHops = 40;  // as the kernel allows before ELOOP
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops && !current.empty(); ++hop) {
    if (std::string why = judgeEntry(FolderOf(current), true); !why.empty()) return why;
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) return {};
    if (!S_ISLNK(status.st_mode))
      return target == LinkTarget::Device ? "" : judgeEntry(current, false);
    if (std::string why = judgeEntry(current, false); !why.empty()) return why;
    current = nextInChain(current);
  }
  return {};  // a chain that does not end opens nothing
}

}  // namespace zonbel
