#pragma once
// Finds a line of the modem's that is "OK" or "ERROR" and nothing else, in any letter case:
// the program's own checks that a modem is there (back after a loss, still there at the
// regular check) take only that for an answer, not those letters inside other text.
#include <string>
#include <string_view>

namespace zonbel {

class WholeLineReply {
 public:
  // Looks in data added from now on; a line that began before counts as no whole line.
  void start();
  void stop();
  void add(std::string_view data);
  bool looking() const { return looking_; }
  bool answered() const { return answered_; }

 private:
  void lineEnded();

  bool looking_ = false;
  bool answered_ = false;
  bool begunBefore_ = false;  // the line now being received began before start()
  std::string line_;          // upper-cased; cut one past the longest reply
};

}  // namespace zonbel
