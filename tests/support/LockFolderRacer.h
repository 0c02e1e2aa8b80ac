#pragma once
// Another user racing the serial line in the lock folder: a child process that, until stopped,
// makes and removes FIFOs and regular files under a device's lock name, as fast as it can, so
// that one stands there between the line's look and its opening. It runs as user nobody where
// the test runs as root (as root otherwise) and holds each FIFO's read end open, so that any
// write into one would succeed and be counted. For the race test and the race bench.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>

namespace zonbel::test {

class LockFolderRacer {
 public:
  explicit LockFolderRacer(const std::filesystem::path& lockFile) {
    if (::pipe(report_) != 0) throw std::runtime_error("no pipe");
    const passwd* nobody = ::getpwnam("nobody");
    asNobody_ = ::geteuid() == 0 && nobody != nullptr;
    const uid_t uid = nobody ? nobody->pw_uid : 0;
    const gid_t gid = nobody ? nobody->pw_gid : 0;
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::close(report_[0]);
      if (asNobody_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
        ::_exit(3);
      // Ends with the test, even one that a hung opening ended (set after the change of user,
      // which clears it).
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() == 1) ::_exit(4);
      Race(lockFile.c_str(), report_[1]);
    }
    ::close(report_[1]);
  }
  ~LockFolderRacer() { stop(); }
  LockFolderRacer(const LockFolderRacer&) = delete;
  LockFolderRacer& operator=(const LockFolderRacer&) = delete;

  bool asNobody() const { return asNobody_; }
  // Stops the child: the bytes found written into its FIFOs, or -1 when it gave no report.
  long stop() {
    if (pid_ <= 0) return written_;
    ::kill(pid_, SIGTERM);
    long written = -1;
    if (::read(report_[0], &written, sizeof written) != static_cast<ssize_t>(sizeof written))
      written = -1;
    ::waitpid(pid_, nullptr, 0);
    ::close(report_[0]);
    pid_ = 0;
    written_ = written;
    return written_;
  }

 private:
  static inline volatile std::sig_atomic_t stopped_ = 0;

  [[noreturn]] static void Race(const char* lock, int report) {
    std::signal(SIGTERM, [](int) { stopped_ = 1; });
    long written = 0;
    char buffer[256];
    auto drain = [&](int fd) {
      for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) written += got;
    };
    while (!stopped_) {
      if (::mkfifo(lock, 0666) == 0) {
        ::chmod(lock, 0666);
        const int reader = ::open(lock, O_RDONLY | O_NONBLOCK);
        for (int i = 0; i < 20 && reader >= 0; ++i) {
          drain(reader);
          ::sched_yield();
        }
        ::unlink(lock);
        if (reader >= 0) {
          drain(reader);
          ::close(reader);
        }
      }
      const int file = ::open(lock, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
      if (file >= 0) {
        [[maybe_unused]] ssize_t ignored = ::write(file, "  garbage\n", 10);
        ::close(file);
        ::sched_yield();
        ::unlink(lock);
      }
    }
    [[maybe_unused]] ssize_t sent = ::write(report, &written, sizeof written);
    ::_exit(0);
  }

  int report_[2] = {-1, -1};
  pid_t pid_ = 0;
  bool asNobody_ = false;
  long written_ = -1;
};

}  // namespace zonbel::test
