#pragma once
// Two iaxmodems that call each other over IAX2 on loopback: a real Hayes modem (spandsp's AT
// interpreter on a pseudo-terminal) for the tests, with no telephone line, no PBX and no
// registration. Modem A is the program's modem: its pty is linked as COMn in the program's
// folder. Modem B plays the telephone network and the pager service: it rings A (a caller),
// or rings when A dials (whatever number A dials reaches B) and may answer; the digits A keys
// in after the answer show in B's log. As measured: echo on, S8=5 (a comma pauses 5 s, and
// only after the far end has answered), NO ANSWER 45 s after a dial nobody answers, a lone
// carriage return does not abandon a dial, and after ATH, ATZ or a remote hang-up a modem
// refuses calls for about 5 s (the caller gets NO DIALTONE at once).
//
//   IaxModemPair::Options options;                 // free UDP ports, default identities
//   options.b = {"Modem B", "2220002222"};          // the caller ID that A reports for B
//   IaxModemPair modems(loop, options);
//   if (!modems.started()) GTEST_SKIP() << modems.whyNotStarted();
//   modems.runOnA("AT+VCID=1");                     // before the program opens A's port
//   modems.linkA(programFolder, 2);                 // programFolder/COM2 -> A's pty
//   modems.callA();                                 // B rings A
//   modems.runOnB("ATH");                           // any command on B; its reply
//   modems.waitForRingOnB(); modems.answerOnB(); modems.hangUpOnB();
//   modems.digitsReceivedByB();                     // "9991405"
//
// Every wait is driven by the modems' output (B's pty, both logs) on the Qt loop, with a
// limit; only the wait for a modem's refusal after a hang-up to pass is a bounded poll, as
// nothing tells when it ends. The modems run with their configuration, links and logs in a
// temporary folder and are stopped by their process ids when the pair goes.
#include <QProcess>
#include <QSocketNotifier>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/QtEventLoop.h"

namespace zonbel::test {

class IaxModemPair {
 public:
  // The caller ID a modem sends with its calls.
  struct Identity {
    std::string cidName;
    std::string cidNumber;
  };
  struct Options {
    Identity a{"Modem A", "1110001111"};
    Identity b{"Modem B", "2220002222"};
    // UDP ports on which the modems listen (on every address; they only talk to 127.0.0.1).
    // 0: a port that is free now.
    int portA = 0;
    int portB = 0;
  };

  IaxModemPair(QtEventLoop& loop, Options options);
  ~IaxModemPair();
  IaxModemPair(const IaxModemPair&) = delete;
  IaxModemPair& operator=(const IaxModemPair&) = delete;

  // Whether both modems run with their ptys and B's pty is open; if not, why (for a skip).
  bool started() const { return why_.empty(); }
  const std::string& whyNotStarted() const { return why_; }

  // Makes `folder`/COMn a link to A's pty link, as a user would for a real modem.
  void linkA(const std::filesystem::path& folder, int n) const;
  // Runs an AT command on A (while the program does not have A's port open) and returns all
  // A gave back up to its final result code; "" when none came in time. A keeps the setting
  // when its port is opened again.
  std::string runOnA(const std::string& command);

  // Sends `command` and a carriage return to B; returns what B gave back up to its final
  // result code (OK, ERROR, CONNECT, BUSY, NO CARRIER, NO ANSWER, NO DIALTONE); "" when
  // none came within `limit`.
  std::string runOnB(const std::string& command, Millis limit = Millis(5000));
  // B dials A, trying again while A still refuses calls after a hang-up; true once A has
  // taken the call (and rings). A's RING goes to whoever has A's port open.
  bool callA(Millis limit = Millis(10000));
  // Waits until B rings (A's dial arrived) for the `count`-th time since the start.
  bool waitForRingOnB(int count = 1, Millis limit = Millis(10000));
  // B answers a ringing call (as a fax modem would: the only way iaxmodem answers) and
  // waits for its CONNECT, which takes about 4 s.
  bool answerOnB();
  // B drops its call, whatever it is: leaves the data mode if it is in it, then ATH; with a
  // call to or from A, true once A has heard the hang-up. A gets NO CARRIER when B had
  // answered; both then refuse calls for about 5 s.
  bool hangUpOnB();

  // The digits B has received as tones so far, oldest first ("-" never comes).
  std::string digitsReceivedByB() const;
  // The numbers A has dialled so far, as its log gives them: the digits before the first
  // comma, "-" dropped ("8531212" for 853-1212,,,999).
  std::vector<std::string> numbersDialledByA() const;
  // What each modem has logged so far, and everything B's pty gave.
  const std::string& logA() const { return logA_; }
  const std::string& logB() const { return logB_; }
  const std::string& outputOfB() const { return outputB_; }

 private:
  // Starts one modem; "" or why it did not start.
  std::string startModem(QProcess& process, std::string& log, const std::string& name,
                         int port, int peerPort, const Identity& identity);
  std::string openB();
  // After A has taken B's call: waits until B knows that it rings.
  bool callSetUp();
  void readB();
  static void Stop(QProcess& process);
  bool waitFor(const std::function<bool()>& done, Millis limit);
  // A final result code in `text`.
  static bool HasFinalResult(const std::string& text);

  QtEventLoop& loop_;
  std::filesystem::path folder_;
  std::unique_ptr<QProcess> processA_;
  std::unique_ptr<QProcess> processB_;
  std::string logA_;
  std::string logB_;
  int fdB_ = -1;
  std::unique_ptr<QSocketNotifier> notifierB_;
  std::string outputB_;
  std::string numberOfA_;
  bool inDataCall_ = false;
  // B has a call with A (it rings A, or answered A), and how often B has heard A ring.
  bool callWithA_ = false;
  std::size_t ringingHeard_ = 0;
  std::string why_;
};

}  // namespace zonbel::test
