// The event program of the benchmark: notes the monotonic clock the moment it runs, one line
// appended to the file named by ZONBEL_BENCH_STAMP, and ends.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* path = std::getenv("ZONBEL_BENCH_STAMP");
  if (!path) return 1;
  char line[32];
  int length = std::snprintf(line, sizeof line, "%lld\n",
                             static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return 1;
  ssize_t written = ::write(fd, line, static_cast<std::size_t>(length));
  ::close(fd);
  return written == length ? 0 : 1;
}
