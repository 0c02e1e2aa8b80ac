#pragma once
// The settings folder, reached once from "/" with every folder on the way judged by the trust
// rule (comm/FileTrust.h), and its files reached from that descriptor: what is judged is what
// is read and written, whatever happens to the paths meanwhile.
#include <cstddef>
#include <string>
#include <string_view>

#include "comm/FileTrust.h"
#include "settings/ConfigPath.h"

namespace zonbel {

// A file of the folder as it was read: its bytes, or why there are none.
struct FolderFileRead {
  bool there = false;  // something stands at the name (a refused file or link included)
  bool read = false;   // a trusted plain file was read into `bytes`
  std::string bytes;
  std::string refusal;  // "<path> <reason>" when the folder, a link or the file is refused
};

class SettingsFolder {
 public:
  // The folder of ZONBEL.CFG; with `makeMissing`, a missing folder (and those above it) is
  // made under a judged one, writable by its owner alone less the umask.
  explicit SettingsFolder(const ExePathParts& where, bool makeMissing = false);

  const ExePathParts& where() const { return where_; }
  // "<path> <reason>" for the first folder from "/" down that is refused; empty when none is.
  const std::string& refusal() const { return walk_.refusal(); }
  // There and trusted: its files may be looked at.
  bool reached() const { return walk_.reached(); }
  // Its descriptor (O_PATH), -1 when not reached.
  int descriptor() const { return walk_.folder(); }

  // The file `name` of the folder, its links followed hop by hop and judged.
  JudgedPath file(std::string_view name) const { return walk_.toFile(name); }
  // Why the file `name` (its folder, its links, the file at their end) may not be relied on;
  // empty when it may or nothing stands there.
  std::string fileRefusal(std::string_view name) const;
  // The first `maxBytes` of the file `name`, opened once (O_NOFOLLOW|O_NONBLOCK) at the end of
  // its links and judged on its descriptor. Nothing that is no plain file is read.
  FolderFileRead read(std::string_view name, std::size_t maxBytes) const;

 private:
  ExePathParts where_;
  JudgedPath walk_;
};

// Whether something stands at `name` in the folder at `folder` (a link not followed).
bool EntryThere(int folder, const std::string& name);

}  // namespace zonbel
