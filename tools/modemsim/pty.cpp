/*
 * Opens a pseudo-terminal pair and keeps both ends as one unit: after open() returns both fds are
 * valid, and after it throws both are -1. The master is granted, unlocked and asked for its slave
 * name before the slave can be opened by that path.
 */
#include "pty.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace modemsim {
namespace {

// Reads errno, so call it straight after the failed call, before anything else can change it.
[[noreturn]] void fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void setFlags(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) fail("fcntl O_NONBLOCK");
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) fail("fcntl FD_CLOEXEC");
}

// A serial line carries bytes as they are: no echo, no CR/LF mapping, no
// line editing, whatever the program does or does not set itself.
void makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) < 0) fail("tcgetattr");
    ::cfmakeraw(&settings);
    if (::tcsetattr(fd, TCSANOW, &settings) < 0) fail("tcsetattr");
}

}  // namespace

Pty::Pty() { open(); }

void Pty::open() {
    close();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) fail("posix_openpt");
    try {
        if (::grantpt(master_) < 0) fail("grantpt");
        if (::unlockpt(master_) < 0) fail("unlockpt");
        const char* name = ::ptsname(master_);
        if (name == nullptr) fail("ptsname");
        slavePath_ = name;
        setFlags(master_);
        slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) fail("open pty slave");
        makeRaw(slave_);
    } catch (...) {
        close();
        throw;
    }
}

Pty::~Pty() { close(); }

// slavePath_ keeps its old value, which Simulator::closePty() still needs to build the link's
// unplugged target. A second call does nothing, as both fds are -1 by then.
void Pty::close() {
    closeFd(slave_);
    closeFd(master_);
}

}  // namespace modemsim
