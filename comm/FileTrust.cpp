/*
 * Judges a path by opening it name by name from "/" and looking at owner and write bits on each
 * open descriptor. Walk() opens the root, then descend() works off a list of pending names: step()
 * opens and judges one, and followLink() puts a link's own names onto that list. The folders
 * passed stay open in a stack, so ".." is a pop and each name is opened relative to the one above.
 * A refusal or an error number ends the walk, and the folder it ends in is judged once more by the
 * stricter rule.
 */
#include "comm/FileTrust.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zonbel {

namespace {

constexpr int kMaxLinkHops = 40;         // as the kernel allows before ELOOP
constexpr mode_t kNewFolderMode = 0755;  // less the umask; nobody else may write it

std::string ownerReason(uid_t owner) {
  return "is owned by user " + std::to_string(owner) + ", neither you nor root";
}

// Empty names are dropped, so "/etc//x/" gives "etc" and "x", and a trailing slash does not make
// the last name a folder. "." and ".." stay in for descend(), since what ".." means depends on the
// links before it.
std::vector<std::string> namesOf(std::string_view path) {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > at) names.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return names;
}

std::string absolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::error_code error;
  std::string current = std::filesystem::current_path(error).string();
  return error ? "/" + path : current + "/" + path;
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Where the link open at `link` (O_PATH|O_NOFOLLOW) leads; empty when it cannot be read.
std::string linkText(int link) {
  // A result that fills the whole buffer may have been cut short, so it counts as unreadable
  // rather than as a shorter path.
  std::string text(PATH_MAX, '\0');
  ssize_t length = ::readlinkat(link, "", text.data(), text.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return {};
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool factsOf(int fd, FileFacts& facts) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  facts = FactsOf(status);
  return true;
}

// The group database's entry of `group` and the password database's of `owner`, into
// `accounts`; false when either is not there.
bool readNamedAccounts(gid_t group, uid_t owner, GroupAccounts& accounts) {
  std::vector<char> buffer(1 << 16);
  passwd user{}, *userFound = nullptr;
  ::group entry{}, *groupFound = nullptr;
  // Both entries point into the buffer, so each gets its own half, and the names are copied out
  // before it goes. A lookup can return 0 and still find nothing, hence the null checks.
  const std::size_t half = buffer.size() / 2;
  if (::getpwuid_r(owner, &user, buffer.data(), half, &userFound) != 0 || !userFound) return false;
  if (::getgrgid_r(group, &entry, buffer.data() + half, half, &groupFound) != 0 || !groupFound)
    return false;
  accounts.ownerName = user.pw_name;
  accounts.ownerPrimaryGroup = user.pw_gid;
  accounts.groupName = entry.gr_name;
  for (char** member = entry.gr_mem; *member; ++member)
    accounts.listedMembers.emplace_back(*member);
  return true;
}

bool processHoldsGroup(gid_t group) {
  // Asked apart because getgroups() need not include the effective group.
  if (::getegid() == group) return true;
  int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  count = ::getgroups(count, groups.data());
  return count > 0 && std::find(groups.begin(), groups.begin() + count, group) != groups.end();
}

}  // namespace

std::string DistrustReason(const FileFacts& facts, uid_t user) {
  if (facts.owner != user && facts.owner != 0) return ownerReason(facts.owner);
  // Comes after the owner check and before the mode checks: links usually show mode 0777, which
  // would refuse every one of them.
  if (facts.kind == FileKind::Link) return {};
  if (facts.mode & S_IWOTH) return "may be written by others";
  if ((facts.mode & S_IWGRP) && !facts.groupOfOwnerAlone) return "may be written by its group";
  return {};
}

std::string DistrustReasonOnTheWay(const FileFacts& facts, uid_t user) {
  // Works on a copy with the two write bits cleared: a root-owned /tmp of mode 1777 is judged as
  // 1755 and passes. The owner is still judged, so another user's sticky folder is refused.
  FileFacts judged = facts;
  if (facts.kind == FileKind::Folder && (facts.mode & S_ISVTX))
    judged.mode &= static_cast<mode_t>(~(S_IWGRP | S_IWOTH));
  return DistrustReason(judged, user);
}

bool GroupOfOwnerAlone(const GroupAccounts& accounts, uid_t owner) {
  if (!accounts.known || accounts.group == 0) return false;
  if (accounts.ownerPrimaryGroup != accounts.group || accounts.groupName != accounts.ownerName)
    return false;
  // An empty member list passes, as does one that names only the owner.
  for (const std::string& member : accounts.listedMembers)
    if (member != accounts.ownerName) return false;
  for (uid_t user : accounts.primaryGroupOf)
    if (user != owner) return false;
  // A process can hold a group that the databases do not give it, so its own groups are checked as
  // well.
  return !(accounts.heldByProcess && accounts.processUser != owner);
}

GroupAccounts SystemGroupAccounts(gid_t group, uid_t owner) {
  GroupAccounts accounts;
  accounts.group = group;
  accounts.processUser = ::geteuid();
  accounts.heldByProcess = processHoldsGroup(group);
  accounts.known = readNamedAccounts(group, owner, accounts);
  ::setpwent();
  // Accounts with this primary group need not be in the group's member list, so the whole password
  // database is read. getpwent() keeps its position in state shared by the process, so no other
  // thread may be reading it meanwhile.
  while (const passwd* entry = ::getpwent())
    if (entry->pw_gid == group) accounts.primaryGroupOf.push_back(entry->pw_uid);
  ::endpwent();
  return accounts;
}

FileFacts FactsOf(const struct stat& status) {
  FileKind kind = S_ISDIR(status.st_mode)   ? FileKind::Folder
                  : S_ISLNK(status.st_mode) ? FileKind::Link
                                            : FileKind::File;
  // The account lookup reads whole databases, so it runs only when the group write bit is set and
  // matters. The mask 07777 below keeps the sticky bit, which DistrustReasonOnTheWay() needs.
  bool ownGroup =
      (status.st_mode & S_IWGRP) && !S_ISLNK(status.st_mode) &&
      GroupOfOwnerAlone(SystemGroupAccounts(status.st_gid, status.st_uid), status.st_uid);
  return {kind, status.st_uid, static_cast<mode_t>(status.st_mode & 07777), ownGroup};
}

bool ForeignDevice(uid_t owner, uid_t user) { return user == 0 && owner != 0; }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int Descriptor::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

// Closes what it held first, so `fd` must not be the descriptor it already holds.
void Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

JudgedPath JudgedPath::Walk(const std::string& path, Ends ends, bool makeFolders) {
  JudgedPath walk;
  walk.startAtRoot();
  if (walk.reached()) walk.descend(namesOf(absolutePath(path)), ends, makeFolders);
  return walk;
}

// The copy shares the open folders through their shared_ptr, so following ".." or an absolute link
// here closes nothing in the walk it started from. The hop count restarts, so throughLink() speaks
// of this file alone. A walk that was refused or failed is handed back with that result.
JudgedPath JudgedPath::toFile(std::string_view name) const {
  JudgedPath walk = *this;
  walk.name_.clear();
  walk.hops_ = 0;
  if (walk.reached()) walk.descend(namesOf(name), Ends::InFile, false);
  return walk;
}

int JudgedPath::folder() const {
  return reached() && !folders_.empty() ? folders_.back().descriptor->get() : -1;
}

std::string JudgedPath::folderPath() const {
  std::string path = "/";
  // Starts at 1 because entry 0 is "/" itself.
  for (std::size_t i = 1; i < folders_.size(); ++i) path = joined(path, folders_[i].name);
  return path;
}

std::string JudgedPath::shownPath() const {
  return name_.empty() ? folderPath() : joined(folderPath(), name_);
}

void JudgedPath::startAtRoot() {
  folders_.clear();
  auto root = std::make_shared<Descriptor>(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root->valid()) {
    error_ = errno;
    return;
  }
  FileFacts facts;
  if (!factsOf(root->get(), facts)) {
    error_ = errno;
    return;
  }
  if (refuse("/", DistrustReasonOnTheWay(facts, ::geteuid()))) return;
  folders_.push_back({std::move(root), "/"});
}

// Returns true when there is a reason, so that callers can stop at once; the stored text also
// turns reached() false.
bool JudgedPath::refuse(const std::string& shown, const std::string& reason) {
  if (reason.empty()) return false;
  refusal_ = shown + " " + reason;
  return true;
}

// Each name in turn; a link's names take its place. The folder that holds what the walk ends
// at is judged last, by the whole rule.
void JudgedPath::descend(std::vector<std::string> names, Ends ends, bool makeFolders) {
  std::reverse(names.begin(), names.end());  // the next name is at the back
  while (!names.empty()) {
    std::string name = std::move(names.back());
    names.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      // The root is never popped, so "/.." stays at "/". Links were already replaced by their
      // targets, so the entry below is the real parent.
      if (folders_.size() > 1) folders_.pop_back();
      continue;
    }
    // Only the last pending name can be the file. If that is a link, its names join the list and
    // the last of them becomes the file in turn.
    if (!step(name, names, names.empty() && ends == Ends::InFile, makeFolders)) return;
  }
  // No name was left for a file, as with "/", "a/.." or "a/.".
  if (ends == Ends::InFile && name_.empty()) error_ = EISDIR;
  if (reached()) judgeHolder();
}

void JudgedPath::judgeHolder() {
  FileFacts facts;
  if (!factsOf(folder(), facts)) {
    error_ = errno;
    return;
  }
  // Uses the rule without the sticky exception: /tmp/x/file passes through /tmp, but /tmp/file is
  // refused because /tmp itself holds it.
  refuse(folderPath(), DistrustReason(facts, ::geteuid()));
}

bool JudgedPath::step(const std::string& name, std::vector<std::string>& names, bool fileEnd,
                      bool makeFolders) {
  const int at = folders_.back().descriptor->get();
  // O_NOFOLLOW together with O_PATH opens a link itself instead of its target, so it can be judged
  // before it is followed. O_PATH also needs no read permission on what it opens.
  Descriptor next(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!next.valid() && errno == ENOENT && fileEnd) {
    name_ = name;  // a file not there yet: its folder is judged all the same
    return true;
  }
  // The missing file was dealt with above, so its name is never made into a folder. EEXIST means
  // someone else made it in between; either way it is opened again and judged like any other.
  if (!next.valid() && errno == ENOENT && makeFolders &&
      (::mkdirat(at, name.c_str(), kNewFolderMode) == 0 || errno == EEXIST))
    next.reset(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  FileFacts facts;
  if (!next.valid() || !factsOf(next.get(), facts)) {
    error_ = errno;
    return false;
  }
  const std::string shown = joined(folderPath(), name);
  if (facts.kind == FileKind::Link) return followLink(next.get(), shown, facts, names);
  if (fileEnd) {
    name_ = name;  // the caller opens it and judges what it opened
    return true;
  }
  if (facts.kind != FileKind::Folder) {
    error_ = ENOTDIR;
    return false;
  }
  if (refuse(shown, DistrustReasonOnTheWay(facts, ::geteuid()))) return false;
  folders_.push_back({std::make_shared<Descriptor>(std::move(next)), name});
  return true;
}

// The link's own owner is judged, then its names are walked in its place: from "/" when it
// leads to an absolute path, else from the folder that holds it.
bool JudgedPath::followLink(int link, const std::string& shown, const FileFacts& facts,
                            std::vector<std::string>& names) {
  if (refuse(shown, DistrustReason(facts, ::geteuid()))) return false;
  const std::string to = linkText(link);
  // Hops add up over the whole walk, not per chain: the 40th link is followed, the 41st ends in
  // ELOOP. This is what stops links that lead in a circle.
  if (++hops_ > kMaxLinkHops || to.empty()) {
    error_ = to.empty() ? ENOENT : ELOOP;
    return false;
  }
  // Keeps only "/", already judged, and starts over from there. A relative target goes on from the
  // folder holding the link, which is still the last entry.
  if (to.front() == '/') folders_.resize(1);
  std::vector<std::string> more = namesOf(to);
  // The next name is at the back, so the target goes in reversed: with "d" pending, a link to
  // "b/c" gives d, c, b, walked as b, c, d.
  names.insert(names.end(), more.rbegin(), more.rend());
  return true;
}

std::string JudgeOpened(int fd, const std::string& shown) {
  FileFacts facts;
  if (!factsOf(fd, facts)) return shown + " cannot be looked at: " + std::strerror(errno);
  std::string reason = DistrustReason(facts, ::geteuid());
  return reason.empty() ? reason : shown + " " + reason;
}

std::string WhyDistrusted(const std::string& path, LinkTarget target) {
  JudgedPath walk = JudgedPath::Walk(path, JudgedPath::Ends::InFile);
  if (!walk.refusal().empty()) return walk.refusal();
  // A walk that stopped because something is missing or cannot be opened gives no reason here; the
  // caller meets that error when it opens the path.
  if (target == LinkTarget::Device || !walk.reached()) return {};
  Descriptor file(::openat(walk.folder(), walk.name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  return file.valid() ? JudgeOpened(file.get(), walk.shownPath()) : std::string();
}

}  // namespace zonbel
