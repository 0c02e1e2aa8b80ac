// A program holding nothing but an MQTT link to the broker in its last argument, until it is
// ended: the tests kill it to see what the broker then tells. With "--no-network" first it
// runs as the service's unit closes the network: a seccomp filter refuses every socket but
// AF_UNIX with EAFNOSUPPORT (what RestrictAddressFamilies=AF_UNIX does).
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "components/QtEventLoop.h"
#include "notify/MqttLink.h"

namespace {

bool CloseTheNetwork() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAFNOSUPPORT & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const bool noNetwork = argc == 3 && std::strcmp(argv[1], "--no-network") == 0;
  if (argc != 2 && !noNetwork) return 2;
  zonbel::MqttUrlParse parsed = zonbel::ParseMqttUrl(argv[argc - 1], nullptr);
  if (!parsed.url) return 2;
  if (noNetwork && !CloseTheNetwork()) {
    std::fprintf(stderr, "seccomp: %s\n", std::strerror(errno));
    return 3;
  }
  zonbel::QtEventLoop loop;
  zonbel::MqttLink link(
      loop, zonbel::MqttConfig{*parsed.url, {}, {}, {}, false}, "test",
      {[](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }, {}});
  return application.exec();
}
