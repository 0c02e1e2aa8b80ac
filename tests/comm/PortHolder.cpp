// Another program that holds a serial port: opens the path given with QSerialPort (which
// takes the lock file), says "OPEN" or "FAILED <why>", and keeps the port until its standard
// input closes.
#include <QCoreApplication>
#include <QSerialPort>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: comm_port_holder DEVICE\n");
    return 2;
  }
  QSerialPort port;
  port.setPortName(QString::fromLocal8Bit(argv[1]));
  if (!port.open(QIODevice::ReadWrite)) {
    std::printf("FAILED %s\n", qPrintable(port.errorString()));
    return 1;
  }
  std::printf("OPEN\n");
  std::fflush(stdout);
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  return 0;
}
