// Another program that holds a serial port: locks the path given the way serial programs do
// (a ten-column lock file) and opens it in exclusive use, says "OPEN" or "FAILED <why>", and
// keeps the port until its standard input closes.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "comm/DeviceLock.h"
#include "comm/OwnDeviceLock.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: comm_port_holder DEVICE\n");
    return 2;
  }
  zonbel::OwnDeviceLock lock;
  const auto folders = zonbel::LockFolders();
  if (folders.empty() ||
      lock.take(argv[1], folders.front()) != zonbel::OwnDeviceLock::Outcome::Taken) {
    std::printf("FAILED no lock\n");
    return 1;
  }
  const int fd = ::open(argv[1], O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || ::ioctl(fd, TIOCEXCL) != 0) {
    std::printf("FAILED %s\n", std::strerror(errno));
    return 1;
  }
  std::printf("OPEN\n");
  std::fflush(stdout);
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  ::close(fd);
  return 0;
}
