/*
 * Sends each line out sanitized and flushed, with a syslog prefix only if the stream was marked as
 * the journal; call-log lines take the same path through write().
 */
#include "service/JournalOutput.h"

#include <sys/stat.h>

#include <charconv>

namespace zonbel {

bool IsJournalStream(int fd, const char* journalStream) {
  if (!journalStream) return false;
  std::string_view text(journalStream);
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  unsigned long long device = 0, inode = 0;
  auto [devEnd, devError] = std::from_chars(text.data(), text.data() + colon, device);
  auto [inoEnd, inoError] =
      std::from_chars(text.data() + colon + 1, text.data() + text.size(), inode);
  // Each number must fill its whole side of the colon: "8:123" parses, while "8:123x" and ":123"
  // give false.
  if (devError != std::errc() || inoError != std::errc() || devEnd != text.data() + colon ||
      inoEnd != text.data() + text.size())
    return false;
  // The variable alone proves nothing, since a redirected descriptor still inherits it; device and
  // inode must match too.
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  return info.st_dev == device && info.st_ino == inode;
}

std::string PrintableLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    // Unsigned, or UTF-8 bytes from 0x80 up would be negative where char is signed and become '?'.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '?';
  }
  return line;
}

void OutputStream::write(Priority priority, std::string_view line) const {
  if (journal_) std::fprintf(stream_, "<%d>", static_cast<int>(priority));
  const std::string printable = PrintableLine(line);
  std::fwrite(printable.data(), 1, printable.size(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

void OutputStream::writeLogLine(std::string_view logLine) const {
  write(Priority::Info, journal_ ? LogMessageOf(logLine) : logLine);
}

}  // namespace zonbel
