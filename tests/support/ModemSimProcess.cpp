/*
 * Runs a modem simulator as a child process and turns the lines it prints into events a test can
 * count, list or wait for. The constructor blocks until the first line arrives; later output is
 * gathered in a handler on the Qt loop. Queries scan the gathered lines afresh, so they see only
 * what the loop has already delivered.
 */
#include "tests/support/ModemSimProcess.h"

#include <cstdlib>

#include "tests/support/QtWait.h"

namespace zonbel::test {

ModemSimProcess::ModemSimProcess(QtEventLoop& loop, const std::filesystem::path& link,
                                 QStringList options)
    : loop_(loop) {
  options << "--link" << QString::fromStdString(link.string()) << "--plain";
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(ZONBEL_MODEMSIM, options);
  if (!process_.waitForStarted(5000)) return;
  // The first line names the pty; the link is made before it is printed.
  while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
  }
  // Taken off here, the greeting never reaches lines_.
  started_ = process_.readLine().startsWith("PTY ");
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
    loop_.dispatch([this] { readLines(); });
  });
}

ModemSimProcess::~ModemSimProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.write("quit\n");
  process_.closeWriteChannel();
  if (!process_.waitForFinished(5000)) process_.kill();
  process_.waitForFinished(5000);
}

void ModemSimProcess::command(const std::string& line) {
  process_.write(QByteArray::fromStdString(line + "\n"));
}

void ModemSimProcess::readLines() {
  partial_ += process_.readAllStandardOutput().toStdString();
  // A read may end in mid-line; that tail stays in partial_ until its newline comes.
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
}

bool ModemSimProcess::matches(const std::string& line, const std::string& tag,
                              const std::string& detail) {
  std::size_t space = line.find(' ');
  if (space == std::string::npos) return false;
  std::string rest = line.substr(space + 1);
  // For "12.5 RX AT", tag "RX" alone matches through the prefix "RX ", which keeps out "RXD"; a
  // given detail must equal all the rest, "AT".
  return detail.empty() ? rest == tag || rest.rfind(tag + " ", 0) == 0 : rest == tag + " " + detail;
}

int ModemSimProcess::count(const std::string& tag, const std::string& detail) const {
  int found = 0;
  for (const std::string& line : lines_) found += matches(line, tag, detail) ? 1 : 0;
  return found;
}

std::vector<SimEvent> ModemSimProcess::events(const std::string& tag) const {
  std::vector<SimEvent> found;
  for (const std::string& line : lines_) {
    if (!matches(line, tag, {})) continue;
    std::size_t space = line.find(' ');
    // With "12.5 RX AT", space is 4, so rest is " AT" and loses its leading blank below.
    std::string rest = line.substr(space + 1 + tag.size());
    found.push_back(SimEvent{std::strtod(line.c_str(), nullptr), tag,
                             rest.empty() ? rest : rest.substr(1)});
  }
  return found;
}

bool ModemSimProcess::waitForEvent(const std::string& tag, const std::string& detail) {
  // Counts from the start, so an event already gathered ends the wait.
  return WaitFor(loop_, [&] { return count(tag, detail) > 0; }, kDeadline);
}

}  // namespace zonbel::test
