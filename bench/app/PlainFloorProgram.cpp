// The floor of the windowless figures without Qt: a plain C++ program with the libraries the
// service links (libstdc++, libsystemd, libmosquitto), that opens the line it is given, arms it
// with one "AT" and waits on it with epoll, as the smallest such a service can be. Ends by
// signal.
//   bench_plain_floor_program DEVICE
#include <fcntl.h>
#include <mosquitto.h>
#include <sys/epoll.h>
#include <systemd/sd-daemon.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // Each library does one thing, so that it is loaded and relocated as the service's is.
  int major = 0, minor = 0, revision = 0;
  mosquitto_lib_version(&major, &minor, &revision);
  sd_notify(0, "STATUS=waiting");
  const int line = ::open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line < 0) return 1;
  termios mode{};
  ::tcgetattr(line, &mode);
  ::cfmakeraw(&mode);
  ::cfsetspeed(&mode, B19200);
  ::tcsetattr(line, TCSANOW, &mode);
  const std::string arm = "AT\r";
  if (::write(line, arm.data(), arm.size()) < 0) return 1;
  const int poller = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event wanted{};
  wanted.events = EPOLLIN;
  ::epoll_ctl(poller, EPOLL_CTL_ADD, line, &wanted);
  for (;;) {
    epoll_event ready{};
    if (::epoll_wait(poller, &ready, 1, -1) == 1) {
      char bytes[256];
      if (::read(line, bytes, sizeof bytes) == 0) return 0;
    }
  }
}
