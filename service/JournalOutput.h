#pragma once
// The headless program's lines on standard output and standard error. When a stream is the
// journal (JOURNAL_STREAM names its device and inode), each line starts with its syslog
// priority and a call-log line loses its time text, which the journal keeps itself; anywhere
// else (a terminal, a file, a pipe) the lines are as they always were. Every line is one line:
// a control character in it (from a modem, a device name, a file's contents) is replaced, so
// that nothing from outside can start a journal entry of its own or forge a priority.
#include <cstdio>
#include <string>
#include <string_view>

#include "calllog/LogLine.h"

namespace zonbel {

enum class Priority { Failure = 3, Warning = 4, Notice = 5, Info = 6 };

// `text` with each control character (line breaks, escapes, NUL, DEL) replaced by '?'.
std::string PrintableLine(std::string_view text);

// Whether `fd` is the stream that `journalStream` ("DEVICE:INODE", or null) names.
bool IsJournalStream(int fd, const char* journalStream);

class OutputStream {
 public:
  OutputStream(std::FILE* stream, bool journal) : stream_(stream), journal_(journal) {}
  bool journal() const { return journal_; }
  // One line and its line break, out at once: a journal or a pipe sees each as it happens.
  void write(Priority priority, std::string_view line) const;
  // A call-log line: the message alone in the journal, the whole line elsewhere.
  void writeLogLine(std::string_view logLine) const;

 private:
  std::FILE* stream_;
  bool journal_;
};

}  // namespace zonbel
