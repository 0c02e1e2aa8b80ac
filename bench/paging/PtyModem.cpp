/*
 * Plays the modem in a forked child that holds the pty master, while the parent keeps only the
 * read end of a pipe. The child writes one byte there per "OK", and answered() drains and adds
 * them up. A positive child_ marks the modem as plugged in, so a repeated plug() or unplug() does
 * nothing.
 */
#include "bench/paging/PtyModem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <string>

namespace zonbel::bench {

namespace {

int OpenRawMaster(std::string& slave) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slave = ptsname(master);
  termios raw{};
  tcgetattr(master, &raw);
  // Raw mode keeps the terminal layer from echoing or rewriting CR and LF, so the only echo is the
  // child's.
  cfmakeraw(&raw);
  tcsetattr(master, TCSANOW, &raw);
  return master;
}

// Carries on after a partial write; on an error the rest is dropped.
void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t done = ::write(fd, bytes, length);
    if (done <= 0) return;
    bytes += done;
    length -= static_cast<std::size_t>(done);
  }
}

// The child's whole life: echo, answer "AT", tell the parent through `answers`.
[[noreturn]] void ServeModem(int master, int answers) {
  // Outlives each read, so "A" followed by "T\r" still counts as one command.
  std::string line;
  char buffer[256];
  for (;;) {
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) {
      // No one has the slave open (yet, or between two openings): look again shortly.
      timespec pause{0, 20'000'000};
      nanosleep(&pause, nullptr);
      continue;
    }
    WriteAll(master, buffer, static_cast<std::size_t>(got));
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] != '\r') {
        line.push_back(buffer[i]);
        continue;
      }
      if (line == "AT" || line == "at") {
        WriteAll(master, "\r\nOK\r\n", 6);
        WriteAll(answers, "A", 1);
      }
      line.clear();
    }
  }
}

}  // namespace

PtyModem::PtyModem(const std::filesystem::path& folder, int n)
    : link_(folder / ("COM" + std::to_string(n))) {
  plug();
}

PtyModem::~PtyModem() { unplug(); }

void PtyModem::plug() {
  if (child_ > 0) return;
  std::string slave;
  int master = OpenRawMaster(slave);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    ::close(pipeEnds[0]);
    ServeModem(master, pipeEnds[1]);
  }
  ::close(master);  // the child alone holds it: when it dies, the line hangs up
  ::close(pipeEnds[1]);
  answers_ = pipeEnds[0];
  answered_ = 0;
  ::fcntl(answers_, F_SETFL, O_NONBLOCK);
  // Made last, so the name appears only once its modem is running; an existing entry of that name
  // makes this throw.
  std::filesystem::create_symlink(slave, link_);
}

void PtyModem::unplug() {
  if (child_ <= 0) return;
  std::error_code ignored;
  // An error here, such as a link already gone, must not keep the child from being killed and
  // reaped.
  std::filesystem::remove(link_, ignored);
  ::kill(child_, SIGKILL);
  ::waitpid(child_, nullptr, 0);
  child_ = -1;
  ::close(answers_);
  answers_ = -1;
}

int PtyModem::answered() {
  char buffer[256];
  ssize_t got;
  // The pipe is non-blocking, so an empty one ends the loop; bytes still unread at unplug() are
  // lost to the count.
  while (answers_ >= 0 && (got = ::read(answers_, buffer, sizeof buffer)) > 0)
    answered_ += static_cast<int>(got);
  return answered_;
}

}  // namespace zonbel::bench
