#include "comm/OpenFailure.h"

#include "comm/ApdComPort.h"

namespace zonbel {

std::string OpenFailureText(QSerialPort::SerialPortError error, const QString& errorString,
                            bool deviceAccessible) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return PortFailures::BadId;
    case QSerialPort::PermissionError:
      if (!deviceAccessible) return errorString.toStdString();
      return PortFailures::AlreadyOpen;
    // Another program holds the lock file, or this one has the device open already.
    case QSerialPort::OpenError:
      return PortFailures::AlreadyOpen;
    default:
      return errorString.toStdString();
  }
}

}  // namespace zonbel
