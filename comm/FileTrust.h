#pragma once
// Whose files the program may act on. A file that decides what the program runs, sends or
// writes (the settings folder, ZONBEL.CFG, zonbel.ini, a COMn link) is used only when it is
// owned by the running user or by root and nobody else may write it or its folder: the rule
// ssh keeps for its own files. A sticky folder that anyone may write is no exception: a link
// or file placed there by someone else would steer a program run by root.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace zonbel {

enum class FileKind { Folder, File, Link };

// What the rule looks at: the kind, the owner and the permission bits, and whether the file's
// group is its owner's own (a group of the owner's name that nobody else is a member of, as
// systems with a group per user make them): then the group's write bit lets nobody else in.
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

// The facts of what `status` describes (a folder, a link or any other file); the group's
// members come from the system's group database.
FileFacts FactsOf(const struct stat& status);

// Whether `user` must not open a terminal device owned by `owner`: root opening a device of
// another user would write into that user's session. Serial devices belong to root.
bool ForeignDevice(uid_t owner, uid_t user);

// What the file looked at is.
enum class LinkTarget {
  Check,   // a file that is read: the file at the end of any chain of links is judged too
  Device,  // a device, which has a rule of its own (ForeignDevice): only the links are judged
};

// For the running user: each link of a chain of links at `path` (the first at `path` itself)
// with its folder, then the file at the end with its folder (with LinkTarget::Device, that
// file's folder only). "<path> <reason>" for the first at fault; empty when none is. What does
// not exist is not judged.
std::string WhyDistrusted(const std::string& path, LinkTarget target);

}  // namespace zonbel
