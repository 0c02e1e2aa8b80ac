#pragma once
// The port's failure text for a device that would not open.
#include <QSerialPort>
#include <string>

namespace zonbel {

// `deviceAccessible`: whether this user may read and write the device at all. Qt reports a
// device that the user may not use and one that another program holds alike; only the second
// is "already open", the first keeps the system's own text so the user sees what to fix.
std::string OpenFailureText(QSerialPort::SerialPortError error, const QString& errorString,
                            bool deviceAccessible = true);

}  // namespace zonbel
