#pragma once
// The modem simulator as a child process: started with its pty linked as COMn in the test's
// program folder, driven through its standard input, its event lines collected as they come.
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "components/QtEventLoop.h"

namespace zonbel::test {

// One event line of the simulator: its own clock, the tag (RX, DIAL, CANCEL, CMD, RING,
// RESULT...) and the rest of the line.
struct SimEvent {
  double seconds;
  std::string tag;
  std::string detail;
};

class ModemSimProcess {
 public:
  // Starts the simulator with `options`; returns once its pty and link are there.
  ModemSimProcess(QtEventLoop& loop, const std::filesystem::path& link, QStringList options);
  ~ModemSimProcess();
  ModemSimProcess(const ModemSimProcess&) = delete;
  ModemSimProcess& operator=(const ModemSimProcess&) = delete;

  bool started() const { return started_; }
  void command(const std::string& line);
  // Waits for an event line with this tag (and detail, when given) after the time stamp.
  bool waitForEvent(const std::string& tag, const std::string& detail = {});
  // How many event lines with this tag and detail have come so far.
  int count(const std::string& tag, const std::string& detail) const;
  // The event lines with this tag so far, oldest first.
  std::vector<SimEvent> events(const std::string& tag) const;

 private:
  void readLines();
  static bool matches(const std::string& line, const std::string& tag, const std::string& detail);

  QtEventLoop& loop_;
  QProcess process_;
  bool started_ = false;
  std::string partial_;
  std::vector<std::string> lines_;
};

}  // namespace zonbel::test
