// A program holding nothing but an MQTT link to the broker in its one argument, until it is
// ended: the tests kill it to see what the broker then tells.
#include <QCoreApplication>
#include <cstdio>

#include "components/QtEventLoop.h"
#include "notify/MqttLink.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) return 2;
  zonbel::MqttUrlParse parsed = zonbel::ParseMqttUrl(argv[1], nullptr);
  if (!parsed.url) return 2;
  zonbel::QtEventLoop loop;
  zonbel::MqttLink link(
      loop, zonbel::MqttConfig{*parsed.url, {}, {}, {}, false}, "test",
      {[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }, {}});
  return application.exec();
}
