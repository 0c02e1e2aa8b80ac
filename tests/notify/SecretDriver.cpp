// Takes ZONBEL_MQTT_PASSWORD as the program does at start, then prints what the secret test
// looks for: the value read, and the process's environment as /proc shows it to others.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "notify/SecretEnvironment.h"

int main() {
  std::optional<std::string> secret = zonbel::TakeSecretFromEnvironment("ZONBEL_MQTT_PASSWORD");
  std::ifstream environ("/proc/self/environ", std::ios::binary);
  std::string block((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
  std::cout << "read=" << secret.value_or("(none)") << "\n"
            << "again="
            << (zonbel::TakeSecretFromEnvironment("ZONBEL_MQTT_PASSWORD") ? "yes" : "no") << "\n"
            << "block=" << block << "\n";
}
