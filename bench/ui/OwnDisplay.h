#pragma once
// The display the window benches show their windows on: the session's own when DISPLAY is
// set, else an Xvfb of the bench's own when Xvfb is installed, else Qt's offscreen platform.
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ChildProcess.h"

namespace zonbel::bench {

class OwnDisplay {
 public:
  OwnDisplay();
  // NAME=VALUE entries for the children's environment.
  const std::vector<std::string>& environment() const { return environment_; }
  const std::string& description() const { return description_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::vector<std::string> environment_;
  std::string description_;
};

}  // namespace zonbel::bench
