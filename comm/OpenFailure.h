#pragma once
// The port's failure text for a device that would not open.
#include <QSerialPort>
#include <string>

namespace zonbel {

std::string OpenFailureText(QSerialPort::SerialPortError error, const QString& errorString);

}  // namespace zonbel
