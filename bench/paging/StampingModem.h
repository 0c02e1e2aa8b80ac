#pragma once
// The far end of the program's serial line for the timing bench: a pseudo-terminal whose
// master side a thread of the bench serves like a modem. It stamps every line the program
// sends with the monotonic time in microseconds at the moment it is read, answers "AT" with
// "OK", and rings or answers a dial with "BUSY" when the script says so.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace zonbel::bench {

using Micros = std::chrono::microseconds;

Micros MonotonicNow();

struct SentLine {
  std::string text;  // without its carriage return
  Micros at;         // when its carriage return was read
};

class StampingModem {
 public:
  // Opens the pseudo-terminal and links its device to `link` (e.g. <folder>/COM2).
  explicit StampingModem(const std::filesystem::path& link);
  ~StampingModem();
  bool ok() const { return master_ >= 0; }

  // Sends a result code ("RING", "BUSY") framed as a modem frames it; returns when it went.
  Micros reply(const std::string& code);
  // The next line the program sends that `wanted` accepts, or none within `limit`.
  bool next(bool (*wanted)(const std::string&), SentLine& line, std::chrono::seconds limit);

 private:
  void serve();

  int master_ = -1;
  int slave_ = -1;
  std::string partial_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<SentLine> lines_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zonbel::bench
