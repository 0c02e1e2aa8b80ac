#include "tests/support/IaxModemPair.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <utility>

#include "tests/support/QtWait.h"

namespace zonbel::test {

namespace {

// How long a modem may take to come up with its pty, and to answer a command.
constexpr Millis kStartLimit{5000};
// A refused call gets NO DIALTONE within a millisecond or two; accepted, A logs it as fast.
constexpr Millis kCallVerdictLimit{1000};
// Pace of the tries while a modem still refuses calls after a hang-up (about 5 s).
constexpr Millis kRefusalPollPace{250};
// iaxmodem answers as a fax modem: CONNECT comes about 3.7 s after ATA.
constexpr Millis kAnswerLimit{10000};

const std::array<const char*, 7> kFinalResults = {
    "\r\nOK\r\n", "\r\nERROR\r\n", "\r\nCONNECT\r\n", "\r\nBUSY\r\n",
    "\r\nNO CARRIER\r\n", "\r\nNO ANSWER\r\n", "\r\nNO DIALTONE\r\n"};

// A UDP port nobody listens on now, on every address (iaxmodem binds them all). The socket
// is kept until both ports are chosen, so that the two differ.
int FreeUdpPort(int& socketKept) {
  socketKept = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t size = sizeof address;
  if (::bind(socketKept, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(socketKept, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 0;
  return ntohs(address.sin_port);
}

std::filesystem::path MakeFolder() {
  char pattern[] = "/tmp/zonbel-iaxmodem-XXXXXX";
  return ::mkdtemp(pattern) ? std::filesystem::path(pattern) : std::filesystem::path();
}

void WriteConfig(const std::filesystem::path& file, const std::filesystem::path& device,
                 int port, int peerPort, const std::string& name,
                 const IaxModemPair::Identity& identity) {
  std::ofstream(file) << "device " << device.string() << "\n"
                      << "owner root:root\nmode 660\n"
                      << "port " << port << "\n"
                      << "refresh 0\n"  // never register: there is no server to register with
                      << "server 127.0.0.1:" << peerPort << "\n"
                      << "peername modem" << name << "\nsecret secret" << name << "\n"
                      << "cidname " << identity.cidName << "\n"
                      << "cidnumber " << identity.cidNumber << "\n"
                      << "codec slinear\n"
                      << "iax2debug\n";  // B's log shows the tones it hears only with this
}

// The serial line of a modem: raw, and without what queued up while nobody read it.
int OpenRaw(const std::filesystem::path& device) {
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(fd, TCSANOW, &raw);
  ::tcflush(fd, TCIOFLUSH);
  return fd;
}

bool WriteAll(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace

IaxModemPair::IaxModemPair(QtEventLoop& loop, Options options)
    : loop_(loop),
      folder_(MakeFolder()),
      processA_(std::make_unique<QProcess>()),
      processB_(std::make_unique<QProcess>()),
      numberOfA_(options.a.cidNumber) {
  if (folder_.empty()) {
    why_ = "no temporary folder for the modems";
    return;
  }
  int keptA = -1, keptB = -1;
  if (options.portA == 0) options.portA = FreeUdpPort(keptA);
  if (options.portB == 0) options.portB = FreeUdpPort(keptB);
  ::close(keptA);
  ::close(keptB);
  if (options.portA == 0 || options.portB == 0) {
    why_ = "no free UDP port for the modems";
    return;
  }
  why_ = startModem(*processA_, logA_, "A", options.portA, options.portB, options.a);
  if (why_.empty())
    why_ = startModem(*processB_, logB_, "B", options.portB, options.portA, options.b);
  if (why_.empty()) why_ = openB();
}

IaxModemPair::~IaxModemPair() {
  notifierB_.reset();
  if (fdB_ >= 0) ::close(fdB_);
  Stop(*processA_);
  Stop(*processB_);
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::string IaxModemPair::startModem(QProcess& process, std::string& log,
                                     const std::string& name, int port, int peerPort,
                                     const Identity& identity) {
  std::filesystem::path device = folder_ / ("ttyIAX" + name);
  WriteConfig(folder_ / name, device, port, peerPort, name, identity);
  QObject::connect(&process, &QProcess::readyReadStandardOutput, [this, &process, &log] {
    loop_.dispatch([&] { log += process.readAllStandardOutput().toStdString(); });
  });
  process.setProcessChannelMode(QProcess::MergedChannels);
  // iaxmodem reads its configuration from /etc/iaxmodem/<name>; a path back up to / keeps it
  // in the folder. It runs in the foreground; stdbuf makes its log come line by line, and
  // replaces itself with iaxmodem, so that the process id is the modem's.
  process.start("stdbuf", {"-oL", "-eL", "iaxmodem",
                           QString::fromStdString("../.." + (folder_ / name).string())});
  if (!process.waitForStarted(static_cast<int>(kStartLimit.count())))
    return "stdbuf cannot start: " + process.errorString().toStdString();
  std::string linked = "Created " + device.string() + " symbolic link";
  bool up = waitFor([&] {
    return log.find(linked) != std::string::npos || process.state() == QProcess::NotRunning;
  }, kStartLimit);
  if (up && process.state() == QProcess::Running) return "";
  return "iaxmodem " + name + " did not start (apt-get install -y iaxmodem); it said: " +
         log.substr(log.size() > 400 ? log.size() - 400 : 0);
}

std::string IaxModemPair::openB() {
  fdB_ = OpenRaw(folder_ / "ttyIAXB");
  if (fdB_ < 0) return "cannot open modem B's pty";
  notifierB_ = std::make_unique<QSocketNotifier>(fdB_, QSocketNotifier::Read);
  QObject::connect(notifierB_.get(), &QSocketNotifier::activated, [this] { readB(); });
  return "";
}

void IaxModemPair::readB() {
  char buffer[4096];
  ssize_t got = ::read(fdB_, buffer, sizeof buffer);
  if (got <= 0) return;
  std::string bytes(buffer, static_cast<std::size_t>(got));
  // Through the dispatch point, so that a wait for these bytes sees them arrive.
  loop_.dispatch([&] { outputB_ += bytes; });
}

void IaxModemPair::Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();  // SIGTERM to the modem's own process id
  if (!process.waitForFinished(3000)) {
    process.kill();
    process.waitForFinished(3000);
  }
}

bool IaxModemPair::waitFor(const std::function<bool()>& done, Millis limit) {
  return WaitFor(loop_, done, limit);
}

bool IaxModemPair::HasFinalResult(const std::string& text) {
  for (const char* result : kFinalResults)
    if (text.find(result) != std::string::npos) return true;
  return false;
}

void IaxModemPair::linkA(const std::filesystem::path& folder, int n) const {
  std::filesystem::create_symlink(folder_ / "ttyIAXA", folder / ("COM" + std::to_string(n)));
}

std::string IaxModemPair::runOnA(const std::string& command) {
  int fd = OpenRaw(folder_ / "ttyIAXA");
  if (fd < 0) return "";
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  if (WriteAll(fd, command + "\r")) {
    while (!HasFinalResult(got) && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd, POLLIN, 0};
      auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
      if (::poll(&ready, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) continue;
      char buffer[1024];
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return HasFinalResult(got) ? got : "";
}

std::string IaxModemPair::runOnB(const std::string& command, Millis limit) {
  std::size_t from = outputB_.size();
  if (!WriteAll(fdB_, command + "\r")) return "";
  if (!waitFor([&] { return HasFinalResult(outputB_.substr(from)); }, limit)) return "";
  return outputB_.substr(from);
}

bool IaxModemPair::callA(Millis limit) {
  // A logs every call that reaches it; a refused one gets NO DIALTONE at once.
  const std::string taken = "Incoming call connected";
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t calls = CountOf(logA_, taken);
    std::size_t from = outputB_.size();
    if (!WriteAll(fdB_, "ATDT" + numberOfA_ + "\r")) return false;
    waitFor([&] {
      return CountOf(logA_, taken) > calls || HasFinalResult(outputB_.substr(from));
    }, kCallVerdictLimit);
    if (CountOf(logA_, taken) > calls) return callSetUp();
    if (outputB_.find("\r\nNO DIALTONE\r\n", from) == std::string::npos) return false;
    RunFor(loop_, kRefusalPollPace);
  }
  return false;
}

bool IaxModemPair::callSetUp() {
  // B hears the ringing a moment after A rings. Hung up before that, B drops the call
  // without telling A, and A rings on for good.
  callWithA_ = waitFor([&] { return CountOf(logB_, "Ringing heard.") > ringingHeard_; },
                       kCallVerdictLimit);
  ringingHeard_ = CountOf(logB_, "Ringing heard.");
  return callWithA_;
}

bool IaxModemPair::waitForRingOnB(int count, Millis limit) {
  auto wanted = static_cast<std::size_t>(count);
  return waitFor([&] { return CountOf(outputB_, "\r\nRING\r\n") >= wanted; }, limit);
}

bool IaxModemPair::answerOnB() {
  // ATA in the plain data class wedges both modems; as a fax modem it answers.
  if (runOnB("AT+FCLASS=1").find("OK") == std::string::npos) return false;
  inDataCall_ = runOnB("ATA", kAnswerLimit).find("CONNECT") != std::string::npos;
  callWithA_ = callWithA_ || inDataCall_;
  return inDataCall_;
}

bool IaxModemPair::hangUpOnB() {
  if (inDataCall_) {
    // DLE ETX leaves the data mode; ATH is only heard in command mode.
    std::size_t from = outputB_.size();
    if (!WriteAll(fdB_, "\x10\x03")) return false;
    waitFor([&] { return HasFinalResult(outputB_.substr(from)); }, Millis(2000));
    inDataCall_ = false;
  }
  std::size_t hangUps = CountOf(logA_, "Remote hangup.");
  if (runOnB("ATH").find("OK") == std::string::npos) return false;
  if (!std::exchange(callWithA_, false)) return true;
  // Only once A has heard it is the line free again.
  return waitFor([&] { return CountOf(logA_, "Remote hangup.") > hangUps; }, kCallVerdictLimit);
}

std::string IaxModemPair::digitsReceivedByB() const {
  static const std::regex tone("Received DTMF '(.)'");
  std::string digits;
  for (std::sregex_iterator it(logB_.begin(), logB_.end(), tone), end; it != end; ++it)
    digits += (*it)[1].str();
  return digits;
}

std::vector<std::string> IaxModemPair::numbersDialledByA() const {
  static const std::regex dialled("\\] Dialing '([^']*)'");
  std::vector<std::string> numbers;
  for (std::sregex_iterator it(logA_.begin(), logA_.end(), dialled), end; it != end; ++it)
    numbers.push_back((*it)[1].str());
  return numbers;
}

}  // namespace zonbel::test
