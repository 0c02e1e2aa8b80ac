#pragma once
// One run of an outside program, started with posix_spawn: the kernel's vfork-like path, so
// starting it costs the same however large this program is, where a fork would copy the
// page tables of Qt and everything else mapped. No shell comes between. The program leads a
// session (and process group) of its own, has /dev/null as standard input, its standard
// output and error go to a pipe read here line by line, and no other descriptor of this
// program's reaches it. Its end and its output arrive
// through Qt's event loop (a pidfd and the pipe, each watched by a socket notifier).
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QSocketNotifier;

namespace zonbel {

// A longer line of the program's output is cut here.
inline constexpr std::size_t kLongestOutputLine = 200;

struct ChildEnd {
  bool started = true;  // false: startError() says why; told through Qt's loop all the same
  int exitCode = 0;
  bool bySignal = false;
};

struct ChildHooks {
  std::function<void(std::string_view line)> outputLine;  // without its line end
  std::function<void(const ChildEnd& end)> ended;         // after the last output line
};

class ChildProcess {
 public:
  // `program` is looked for on the search path when it has no slash. `environment` holds
  // "NAME=value" texts, the whole environment of the run.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, ChildHooks hooks);
  // One still running is ended with its whole process group.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Empty once started; otherwise why it could not be ("No such file or directory").
  const std::string& startError() const { return startError_; }
  // SIGKILL to the program and everything it started in its group.
  void endGroup();

 private:
  void spawn(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment, int outputEnd);
  void watch();
  void readOutput();
  void outputChunk(std::string_view chunk);
  void reap();
  void tellEnd(const ChildEnd& end);

  ChildHooks hooks_;
  std::string startError_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int pidFd_ = -1;
  int outputFd_ = -1;
  std::string partialLine_;
  std::unique_ptr<QSocketNotifier> endNotifier_;
  std::unique_ptr<QSocketNotifier> outputNotifier_;
  std::unique_ptr<QObject> failureTeller_;  // posts the end of a run that did not start
};

}  // namespace zonbel
