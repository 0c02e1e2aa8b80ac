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

// Writes `size` bytes as the whole content of the file at `path`. The usual way is a
// temporary file `.NAME.tmp-XXXXXX` beside the file, made with the mode a new file gets (the
// umask applies), written, flushed to disk, given the old file's owner, group and mode, and
// renamed over it; leftovers of that kind from an earlier save that was killed are removed
// first, beside `path` only. Where the rename would change the file's identity (other hard
// links, an owner the temporary file cannot be given) or the folder takes no new file, the
// existing file is rewritten in place, never through a link: written from its start, flushed,
// cut to `size`. When `path` is a symlink, the file it leads to is opened once through it and
// rewritten in place through that descriptor, after it was found a plain file with a write bit
// that is owned by the running user or root and that nobody else may write; a missing one is
// made there.
// Failures: a file that may not be written (not a plain file, no write bit, no access, or
// missing in a folder that takes no new file) throws ProgramError("Cannot create file " +
// `shownPath`) before anything is written; a write that fails throws "Cannot write file ...:
// reason" and, on the usual way, leaves the file byte for byte as it was.
void RewriteFile(const std::string& path, const std::uint8_t* data, std::size_t size,
                 const WriteBytes& writeBytes, const std::string& shownPath);

// The temporary files an earlier rewrite of `path` left behind beside it: `.NAME.tmp-` and six
// letters or digits, plain files of this user no longer than `maxSize`. Removes them; returns
// how many. No other name is ever touched (`NAME.backup`, `NAME.a1b2c3` are the user's).
int RemoveLeftoverTemporaries(const std::string& path, std::size_t maxSize);

}  // namespace zonbel
