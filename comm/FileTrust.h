#pragma once
// Whose files the program may act on. A file that decides what the program runs, sends or
// writes (the settings folder, ZONBEL.CFG, zonbel.ini, callers.conf, a COMn link) is used only
// when it is owned by the running user or by root and nobody else may write it or any folder
// above it, from "/" down: the rule ssh keeps for its own files. A sticky folder that anyone
// may write (/tmp) is passed on the way down, since nobody else may take away or replace what
// the user or root keeps in it; as the folder that holds the file itself it is no exception:
// someone else could put the file there while it is missing.
//
// What is judged is what is then used: a path is walked down one name at a time from "/" with
// descriptors (openat with O_NOFOLLOW), a link followed one hop at a time with each hop judged,
// and the caller goes on relative to the folder the walk ended in. Nothing is looked up by its
// path a second time, so a link or folder swapped between the judging and the use cannot lead
// the program elsewhere.
#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zonbel {

enum class FileKind { Folder, File, Link };

// What the rule looks at: the kind, the owner and the permission bits, and whether the file's
// group is its owner's own (see GroupOfOwnerAlone): then the group's write bit lets nobody
// else in.
struct FileFacts {
  FileKind kind = FileKind::File;
  uid_t owner = 0;
  mode_t mode = 0;
  bool groupOfOwnerAlone = false;
};

// Why `user` may not rely on a file with these facts ("is owned by user 1000, neither you nor
// root", "may be written by its group"); empty when it may. A link's own mode means nothing
// on Linux; only its owner counts, as the kernel's protected_symlinks rule has it.
std::string DistrustReason(const FileFacts& facts, uid_t user);

// The same for a folder on the way down to the one that holds the file: a sticky folder's
// write bits let nobody else touch what the user or root keeps in it.
std::string DistrustReasonOnTheWay(const FileFacts& facts, uid_t user);

// The facts of what `status` describes (a folder, a link or any other file); whether the group
// is the owner's own comes from the system's accounts (SystemGroupAccounts).
FileFacts FactsOf(const struct stat& status);

// What the system keeps about who is in a group that a file of `owner` has.
struct GroupAccounts {
  bool known = false;  // the group and the owner's account were both found
  std::string groupName, ownerName;
  gid_t group = 0;
  gid_t ownerPrimaryGroup = 0;
  std::vector<std::string> listedMembers;  // the group file's member list
  std::vector<uid_t> primaryGroupOf;       // every account whose primary group it is
  uid_t processUser = 0;                   // the running process's effective user
  bool heldByProcess = false;              // its effective or supplementary groups hold it
};

// Whether the group is the one a system with a group per user made for `owner` and nobody
// else is in it by any account the system keeps: named after the owner, the owner's primary
// group, no member listed but the owner, no other account's primary group, and not held by the
// running process unless that is the owner's. Group 0 never is: processes of other users are
// given it on some systems.
bool GroupOfOwnerAlone(const GroupAccounts& accounts, uid_t owner);

// The accounts of `group` on this machine: the group and password databases and getgroups().
GroupAccounts SystemGroupAccounts(gid_t group, uid_t owner);

// Whether `user` must not open a terminal device owned by `owner`: root opening a device of
// another user would write into that user's session. Serial devices belong to root.
bool ForeignDevice(uid_t owner, uid_t user);

// A descriptor that is closed when its holder ends.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A path walked down from "/" with each folder and each link judged by the rule for the
// running user. It stands in the last folder reached; with Ends::InFile, at the name of the
// file there (the end of any chain of links), which the caller opens relative to folder()
// with O_NOFOLLOW and judges on its descriptor (JudgeOpened).
class JudgedPath {
 public:
  enum class Ends { InFolder, InFile };

  // `path` from "/" (a relative path from the current folder). With `makeFolders`, a missing
  // folder is made (mode 0755 less the umask) under a folder that was judged.
  static JudgedPath Walk(const std::string& path, Ends ends, bool makeFolders = false);

  // From the folder this walk ended in, the file `name` there, its links followed.
  JudgedPath toFile(std::string_view name) const;

  // "<path> <reason>" for the first folder or link at fault; empty when none is.
  const std::string& refusal() const { return refusal_; }
  // Every folder on the way is there and trusted: folder() may be used.
  bool reached() const { return refusal_.empty() && error_ == 0; }
  // Why the walk stopped short without a refusal (ENOENT, ENOTDIR, ELOOP, EACCES); 0 when not.
  int error() const { return error_; }

  // The folder it stands in (a descriptor of O_PATH); -1 when not reached.
  int folder() const;
  // Its path, as walked ("/" and the names taken, links resolved).
  std::string folderPath() const;
  // With Ends::InFile: the file's name in folder(); whether a link led there.
  const std::string& name() const { return name_; }
  bool throughLink() const { return hops_ > 0; }
  // folderPath() and name(), for messages.
  std::string shownPath() const;

 private:
  struct Folder {
    std::shared_ptr<Descriptor> descriptor;
    std::string name;
  };

  void startAtRoot();
  void descend(std::vector<std::string> names, Ends ends, bool makeFolders);
  bool step(const std::string& name, std::vector<std::string>& names, bool fileEnd,
            bool makeFolders);
  bool followLink(int link, const std::string& shown, const FileFacts& facts,
                  std::vector<std::string>& names);
  void judgeHolder();
  bool refuse(const std::string& shown, const std::string& reason);

  std::vector<Folder> folders_;  // from "/" down to where the walk stands
  std::string name_;
  std::string refusal_;
  int error_ = 0;
  int hops_ = 0;
};

// "<shown> <reason>" when the file open at `fd` may not be relied on; empty when it may.
std::string JudgeOpened(int fd, const std::string& shown);

// What the file looked at is.
enum class LinkTarget {
  Check,   // a file that is read: the file at the end of any chain of links is judged too
  Device,  // a device, which has a rule of its own (ForeignDevice): only the links are judged
};

// For the running user: every folder from "/" down to `path`, each link of a chain of links at
// `path` (the first at `path` itself), then the file at the end (not with LinkTarget::Device).
// "<path> <reason>" for the first at fault; empty when none is. What does not exist is not
// judged.
std::string WhyDistrusted(const std::string& path, LinkTarget target);

}  // namespace zonbel
