#pragma once
// A modem at the far end of a pseudo-terminal, linked as <folder>/COMn, run by a child
// process so that its work never counts as the program's: it echoes what it gets and answers
// "AT" with "OK". Unplugging it kills the child (the pty hangs up) and removes the link;
// plugging it in makes a new pty and points the link at it.
#include <sys/types.h>

#include <filesystem>

namespace zonbel::bench {

class PtyModem {
 public:
  PtyModem(const std::filesystem::path& folder, int n);
  ~PtyModem();
  PtyModem(const PtyModem&) = delete;
  PtyModem& operator=(const PtyModem&) = delete;

  void plug();
  void unplug();
  // How many "AT" commands the modem has answered since it was last plugged in.
  int answered();

 private:
  std::filesystem::path link_;
  pid_t child_ = -1;
  int answers_ = -1;  // read end: one byte per answered "AT"
  int answered_ = 0;
};

}  // namespace zonbel::bench
