// Starts of the serial line while another user races it in the lock folder (FIFOs and files
// made and removed under the device's lock name, tests/support/LockFolderRacer.h): N starts
// (default 200), each in a child process of its own that makes an epoll loop and the line,
// opens the port, closes it and ends; a start that has not ended within two seconds hung. Prints
// how many hung (the goal is none), how many opened or were refused as in use, and the opening
// time beside the same starts without the race. A start that ended without a word failed.
//   comm_lock_race_bench [STARTS]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/comm/BenchLine.h"
#include "bench/support/Ratio.h"
#include "comm/DeviceLock.h"
#include "comm/DevicePath.h"
#include "comm/TermiosSerialLine.h"
#include "components/Errors.h"
#include "components/PosixEventLoop.h"
#include "tests/support/LockFolderRacer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 2;
constexpr int kStartLimitMs = 2000;
constexpr double kRefused = -1;

// What became of one start.
struct Outcome {
  enum class Kind { Opened, Refused, Hung, Died } kind;
  double micros = 0;  // the opening's time, when it opened
};

// One start in a child of its own, killed when it has not ended in time.
Outcome OneStart(const std::string& folder) {
  int result[2];
  if (::pipe(result) != 0) return {Outcome::Kind::Died};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    double micros = kRefused;
    try {
      zonbel::PosixEventLoop loop;
      zonbel::TermiosSerialLine line(loop, folder);
      const auto start = Clock::now();
      try {
        line.open(kPort);
        micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        line.close();
      } catch (const zonbel::ProgramError&) {
      }
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "start failed: %s\n", failure.what());
      ::_exit(1);
    }
    [[maybe_unused]] ssize_t sent = ::write(result[1], &micros, sizeof micros);
    ::_exit(0);
  }
  ::close(result[1]);
  pollfd answer{result[0], POLLIN, 0};
  double micros = 0;
  const bool inTime = ::poll(&answer, 1, kStartLimitMs) == 1;
  const bool told =
      inTime && ::read(result[0], &micros, sizeof micros) == static_cast<ssize_t>(sizeof micros);
  if (!inTime) ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(result[0]);
  if (!inTime) return {Outcome::Kind::Hung};
  if (!told) return {Outcome::Kind::Died};
  if (micros == kRefused) return {Outcome::Kind::Refused};
  return {Outcome::Kind::Opened, micros};
}

struct Starts {
  int hung = 0, died = 0, refused = 0;
  std::vector<double> openingMicros;
};

Starts Run(int count, const std::string& folder) {
  Starts starts;
  for (int i = 0; i < count; ++i) {
    const Outcome outcome = OneStart(folder);
    switch (outcome.kind) {
      case Outcome::Kind::Opened:
        starts.openingMicros.push_back(outcome.micros);
        break;
      case Outcome::Kind::Refused:
        ++starts.refused;
        break;
      case Outcome::Kind::Hung:
        ++starts.hung;
        break;
      case Outcome::Kind::Died:
        ++starts.died;
        break;
    }
  }
  return starts;
}

double Largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void Print(const char* what, const Starts& starts) {
  std::printf(
      "  %-17s hung %d, failed %d, refused %d, opened %zu; opening median %.1f us, max %.1f us\n",
      what, starts.hung, starts.died, starts.refused, starts.openingMicros.size(),
      zonbel::bench::Median(starts.openingMicros), Largest(starts.openingMicros));
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  if (count <= 0) {
    std::fprintf(stderr, "usage: %s [STARTS]\n", argv[0]);
    return 2;
  }
  zonbel::bench::BenchFolder folder;
  zonbel::bench::FarEnd far(folder.path(), kPort);
  const std::string device = zonbel::ResolvedDevice((folder.path() / "COM2").string());
  const Starts calm = Run(count, folder.path().string());
  Starts raced;
  bool asNobody = false;
  {
    zonbel::test::LockFolderRacer racer(zonbel::LockFolders().at(0) / zonbel::LockFileName(device));
    asNobody = racer.asNobody();
    raced = Run(count, folder.path().string());
    const long written = racer.stop();
    std::printf("%d starts of the line, the lock folder raced by %s\n", count,
                asNobody ? "user nobody" : "this user");
    std::printf("  bytes written into the racer's FIFOs: %ld\n", written);
  }
  Print("under the race:", raced);
  Print("anchor, no race:", calm);
  const double anchor = zonbel::bench::Median(calm.openingMicros);
  std::printf("  median opening, raced / calm: %.2f\n",
              anchor > 0 ? zonbel::bench::Median(raced.openingMicros) / anchor : 0.0);
  return raced.hung + raced.died + calm.hung + calm.died == 0 ? 0 : 1;
}
