#pragma once
// This process's processor time (user and system), context switches and resident memory.
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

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

// A figure of this process's /proc status, in kilobytes: VmRSS, VmHWM.
inline long StatusKilobytes(const std::string& wanted) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == wanted) {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// Resident memory now, in kilobytes, as the kernel counts it.
inline long ResidentKilobytes() { return StatusKilobytes("VmRSS:"); }
// The most resident memory this process has had so far.
inline long PeakResidentKilobytes() { return StatusKilobytes("VmHWM:"); }

}  // namespace zonbel::test
