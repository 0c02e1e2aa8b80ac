#pragma once
// This process's processor time (user and system) and context switches so far.
#include <sys/resource.h>

#include <chrono>

namespace zonbel::test {

struct ProcessUsage {
  std::chrono::microseconds cpu;
  long voluntarySwitches;
  long involuntarySwitches;
};

inline ProcessUsage UsageNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto micros = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return ProcessUsage{micros(usage.ru_utime) + micros(usage.ru_stime), usage.ru_nvcsw,
                      usage.ru_nivcsw};
}

}  // namespace zonbel::test
