#pragma once
// One run of an outside program, started with posix_spawn: the kernel's vfork-like path, so
// starting it costs the same however large this program is, where a fork would copy the
// page tables of Qt and everything else mapped. No shell comes between. The program leads a
// session (and process group) of its own, has /dev/null as standard input, its standard
// output and error go to a pipe read here line by line, and no other descriptor of this
// program's reaches it. Its end and its output arrive through the event loop (a pidfd and the
// pipe, each a watched descriptor).
//
// What it writes costs this program a bounded amount however much it writes: at most
// `mostLines` lines or `mostBytes` bytes are read, then the pipe is closed unread, so that a
// program writing without end gets SIGPIPE (or EPIPE) instead of keeping the loop busy. Every
// control character of a line is made a '?' before it leaves here: a line can neither start
// an entry of its own in the journal (a "<0>" after a NUL) nor overwrite or forge another.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "components/EventLoop.h"
#include "components/Lifetime.h"

namespace zonbel {

// A longer line of the program's output is cut here.
inline constexpr std::size_t kLongestOutputLine = 200;

struct ChildEnd {
  bool started = true;  // false: startError() says why; told through the loop all the same
  int exitCode = 0;
  bool bySignal = false;
  int signal = 0;          // the signal that ended it, when bySignal
  bool outputCut = false;  // its pipe was closed at the output's cap
};

struct ChildLimits {
  std::size_t mostLines = 10;
  std::size_t mostBytes = 4096;
  int niceness = 0;  // added to this program's own for the run
};

struct ChildHooks {
  std::function<void(std::string_view line)> outputLine;  // without its line end
  // Once, when more came than the limits let through: the rest was not read.
  std::function<void()> outputCut;
  std::function<void(const ChildEnd& end)> ended;  // after the last output line
};

class ChildProcess {
 public:
  // `program` is looked for on the search path when it has no slash. `environment` holds
  // "NAME=value" texts, the whole environment of the run. The hooks run from the loop's
  // handlers; `ended` from a posted call of its own, so it may delete this object.
  ChildProcess(EventLoop& loop, const std::string& program,
               const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, ChildLimits limits, ChildHooks hooks);
  // One still running is ended with its whole process group.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Empty once started; otherwise why it could not be ("No such file or directory").
  const std::string& startError() const { return startError_; }
  // SIGKILL to the program and everything it started in its group.
  void endGroup();
  pid_t pid() const { return pid_; }

 private:
  void spawn(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, int outputEnd);
  void lowerPriority() const;
  void watch();
  // One read of what the pipe holds; false at its end or when nothing more is there now.
  bool readOutput();
  void outputChunk(std::string_view chunk);
  void deliverPartialLine();
  void cutOutput();
  void closeOutput();
  void reap();
  void tellEnd(const ChildEnd& end);

  EventLoop& loop_;
  ChildLimits limits_;
  ChildHooks hooks_;
  std::string startError_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int pidFd_ = -1;
  int outputFd_ = -1;
  EventLoop::WatchId endWatch_ = 0;
  EventLoop::WatchId outputWatch_ = 0;
  std::size_t linesRead_ = 0;
  std::size_t bytesRead_ = 0;
  bool outputCut_ = false;
  std::string partialLine_;
  Lifetime lifetime_;  // last: posted calls see it go first
};

}  // namespace zonbel
