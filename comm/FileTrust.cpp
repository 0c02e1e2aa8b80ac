#include "comm/FileTrust.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace zonbel {

namespace {

std::string ownerReason(uid_t owner) {
  return "is owned by user " + std::to_string(owner) + ", neither you nor root";
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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
  return to.is_absolute() ? to.string() : folderOf(path) + "/" + to.string();
}

}  // namespace

std::string DistrustReason(const FileFacts& facts, uid_t user) {
  if (facts.owner != user && facts.owner != 0) return ownerReason(facts.owner);
  if (facts.kind == FileKind::Link) return {};
  if (facts.mode & S_IWOTH) return "may be written by others";
  if (facts.mode & S_IWGRP) return "may be written by its group";
  return {};
}

FileFacts FactsOf(const struct stat& status) {
  FileKind kind = S_ISDIR(status.st_mode)   ? FileKind::Folder
                  : S_ISLNK(status.st_mode) ? FileKind::Link
                                            : FileKind::File;
  return {kind, status.st_uid, static_cast<mode_t>(status.st_mode & 07777)};
}

bool ForeignDevice(uid_t owner, uid_t user) { return user == 0 && owner != 0; }

std::string WhyDistrusted(const std::string& path, LinkTarget target) {
  constexpr int kMaxLinkHops = 40;  // as the kernel allows before ELOOP
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops && !current.empty(); ++hop) {
    if (std::string why = judgeEntry(folderOf(current), true); !why.empty()) return why;
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) return {};
    if (std::string why = judgeEntry(current, false); !why.empty()) return why;
    if (!S_ISLNK(status.st_mode) || target == LinkTarget::Skip) return {};
    current = nextInChain(current);  // every link of a chain, and the file at its end
  }
  return {};  // a chain that does not end opens nothing
}

}  // namespace zonbel
