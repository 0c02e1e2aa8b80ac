#pragma once
// The far end of a pseudo-terminal played as a modem that answers OK to every AT command:
// enough for a program that watches a line (this one, or a getty) to arm itself and wait.
#include <string>

namespace zonbel::bench {

class PtyAnswerer {
 public:
  PtyAnswerer();
  ~PtyAnswerer();
  PtyAnswerer(const PtyAnswerer&) = delete;
  PtyAnswerer& operator=(const PtyAnswerer&) = delete;

  bool ok() const { return master_ >= 0; }
  const std::string& device() const { return slave_; }
  // Reads what came within `waitMs` and answers each command line; how many it answered.
  int serve(int waitMs);

 private:
  int master_ = -1;
  std::string slave_;
  std::string line_;
};

}  // namespace zonbel::bench
