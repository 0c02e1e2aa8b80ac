#include "comm/OpenFailure.h"

#include <cerrno>
#include <cstring>

#include "comm/ApdComPort.h"

namespace zonbel {

std::string OpenFailureText(int error, bool deviceAccessible) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:  // a serial device node whose hardware is not there
      return PortFailures::BadId;
    case EACCES:
    case EPERM:
      if (!deviceAccessible) return std::strerror(error);
      return PortFailures::AlreadyOpen;
    // Another program has the device in exclusive use.
    case EBUSY:
      return PortFailures::AlreadyOpen;
    default:
      return std::strerror(error);
  }
}

}  // namespace zonbel
