// The caller of a call goes with the call's events (into the event program's ZONBEL_CALLER)
// until the line watch says the call is over, and the line that ends it still names it.
#include <map>
#include <ostream>

#include "tests/support/CaseName.h"
#include "tests/support/ProgramFixture.h"

namespace zonbel::test {
namespace {

const std::string kCaller = "2220002222 Modem B";
const std::string kCallerIdThenRing =
    "\r\nDATE=1222\r\n\r\nTIME=0003\r\n\r\nNAME=Modem B\r\n\r\nNMBR=2220002222\r\n\r\nRING\r\n";

enum class End { RingsStop, Abort, NoCarrier, DialTimeOut, Setup, Busy };

struct EndCase {
  const char* name;
  const char* rings;
  const char* minutes;
  End end;
  const char* endingLine;  // the log line that ends the call; null where none does
  bool callerKept;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }

class CallerEnds : public ProgramFixture, public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    modem.otherReplies["AT+VCID=1"] = "\r\nOK\r\n";  // callers are logged with an init command
    start({"AT+VCID=1", ""});
    form().CallLog->onLineAdded = [this](std::string_view added) {
      callerAt[std::string(added.substr(27))] = form().Caller().text();
    };
    form().RingsToTrigger.setText(GetParam().rings);
    form().Minutes.setText(GetParam().minutes);
    click(okButton());
    ASSERT_TRUE(loop.runUntil([&] { return form().Watching; }, 20s));
    line.deliver(kCallerIdThenRing);
    loop.runPending();
    ASSERT_EQ(form().Caller().text(), kCaller);
  }
  void endTheCall(End end) {
    switch (end) {
      case End::RingsStop: loop.runFor(11s); return;  // one ring of two
      case End::Abort:
        loop.runFor(2s);
        click(abortButton());
        return;
      case End::NoCarrier:
        modem.dialReply = "\r\nNO CARRIER\r\n";
        modem.dialReplyDelay = 5s;
        loop.runFor(10s);
        return;
      case End::DialTimeOut: loop.runFor(35s); return;
      case End::Setup: choose(form().Setup1); return;
      case End::Busy:
        modem.dialReply = "\r\nBUSY\r\n";
        modem.dialReplyDelay = 1s;
        loop.runFor(5s);
        return;
    }
  }
  std::map<std::string, std::string> callerAt;  // the caller when each log message was added
};

TEST_P(CallerEnds, WhenTheWatchSaysTheCallIsOver) {
  const EndCase& c = GetParam();
  endTheCall(c.end);
  EXPECT_EQ(form().Caller().text(), c.callerKept ? kCaller : "");
  if (c.endingLine) {
    ASSERT_EQ(callerAt.count(c.endingLine), 1u) << c.endingLine;
    EXPECT_EQ(callerAt.at(c.endingLine), kCaller) << "its own line names the caller";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CallerEnds,
    ::testing::Values(
        EndCase{"HungUpBeforeTrigger", "2", "5", End::RingsStop, "User Hung-Up Before Trigger",
                false},
        EndCase{"Aborted", "1", "5", End::Abort, "Countdown Aborted", false},
        EndCase{"PageCallEnded", "1", "0", End::NoCarrier, "Pager Call Ended: No Carrier", false},
        EndCase{"DialTimedOut", "1", "0", End::DialTimeOut, nullptr, false},
        EndCase{"Setup", "1", "5", End::Setup, nullptr, false},
        EndCase{"BusyRetryGoesOn", "1", "0", End::Busy, "Busy, Reseting Timer", true}),
    PrintedName());

}  // namespace
}  // namespace zonbel::test
