#pragma once
// Rewriting a small file whole so that it stays the same file: a symlink keeps leading to it,
// other hard links keep sharing it, its owner, group and mode stay as they were where the
// system allows. The usual way (a temporary file renamed over it) leaves either the old bytes
// or the new ones after a failure or a kill; the in-place rewrite, taken where that way would
// change the file's identity, cannot: a kill part-way leaves a mix, or the file short.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace zonbel {

// How bytes reach the disk; a test puts a failing one in its place.
using WriteBytes = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Writes `size` bytes as the whole content of the file `name` in the folder open at `folder`
// (a plain name, no link: the end of the file's links when `throughLink`). The usual way is a
// temporary file `.NAME.tmp-XXXXXX` beside it, made with the mode a new file gets (the umask
// applies), never through a link, locked (flock) while it is written, flushed to disk, given
// the old file's owner, group and mode, and renamed over it. Where the rename would change the
// file's identity (other hard links, an owner the temporary file cannot be given) or the
// folder takes no new file, the existing file is rewritten in place, never through a link:
// written from its start, flushed, cut to `size`. A file a link led to (`throughLink`) is
// rewritten in place, after it was found a plain file with a write bit that the trust rule
// passes; a missing one is made there.
// Failures: a file that may not be written (not a plain file, no write bit, no access, or
// missing in a folder that takes no new file) throws ProgramError("Cannot create file " +
// `shownPath`) before anything is written; a write that fails throws "Cannot write file ...:
// reason" and, on the usual way, leaves the file byte for byte as it was.
void RewriteFile(int folder, const std::string& name, bool throughLink, const std::uint8_t* data,
                 std::size_t size, const WriteBytes& writeBytes, const std::string& shownPath);

// The temporary files an earlier rewrite of `name` left behind in the folder open at
// `folder`: `.NAME.tmp-` and six letters or digits, plain files of this user no longer than
// `maxSize` that no writer holds locked (a writer that was killed let its lock go). Removes
// them; returns how many. No other name is ever touched (`NAME.backup`, `NAME.a1b2c3` are the
// user's).
int RemoveLeftoverTemporaries(int folder, const std::string& name, std::size_t maxSize);

}  // namespace zonbel
