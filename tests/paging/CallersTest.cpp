// The callers list (callers.conf) deciding whole calls in virtual time: ignore and page at
// once, with caller ID before the first ring (most of the world) and after it (North
// America), before the trigger and once the countdown runs; the list's name in the log.
#include <fstream>
#include <ostream>

#include "tests/paging/PagingFixture.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

using Strings = std::vector<std::string>;

const char* const kList =
    "5551230000  ignore  Sales Robot\n"
    "555999*     now     Mum\n"
    "5552220000  page    Boss\n";

std::string CallerIdOf(const std::string& number) {
  return "\r\nDATE=1222\r\n\r\nTIME=0003\r\n\r\nNAME=MODEM NAME\r\n\r\nNMBR=" + number + "\r\n";
}

struct CallCase {
  const char* name;
  const char* list;
  const char* rings;  // the trigger
  // R a ring, C the caller-ID report: rings 6 s apart, the report 2 s after a ring and 4 s
  // before the next, as a line rings and a modem reports.
  const char* script;
  const char* number;  // the caller's
  Strings log;         // after "Zonbel Initiated"
  int dialAtStep;      // the page goes out at this step at once; -1 after the countdown; -2 never
};

std::ostream& operator<<(std::ostream& out, const CallCase& c) { return out << c.name; }

class Callers : public PagingFixture, public ::testing::WithParamInterface<CallCase> {};

TEST_P(Callers, DecideTheWholeCall) {
  const CallCase& c = GetParam();
  std::ofstream(folder / "callers.conf") << c.list;
  startWatching(c.rings, "1");
  form().Send.setText("999-CALL");
  long dialStepAt = -1;
  for (int step = 0; c.script[step]; ++step) {
    if (step > 0) loop.runFor(c.script[step] == 'C' ? 2s : c.script[step - 1] == 'C' ? 4s : 6s);
    if (step == c.dialAtStep) dialStepAt = static_cast<long>(loop.now().count());
    line.deliver(c.script[step] == 'R' ? std::string("\r\nRING\r\n") : CallerIdOf(c.number));
    loop.runPending();
  }
  loop.runFor(2min);
  Strings log = logMessages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(Strings(log.begin() + 1, log.end()), c.log);
  EXPECT_EQ(dialCount(), c.dialAtStep == -2 ? 0 : 1);
  if (c.dialAtStep >= 0) {
    EXPECT_GE(lastDialAt(), dialStepAt);
    EXPECT_LT(lastDialAt(), dialStepAt + 1000) << "at once, no countdown";
  }
  if (dialCount() > 0) {
    const std::string dialled = std::string("999-") + c.number;
    bool found = false;
    for (const auto& [at, bytes] : sent())
      if (bytes.rfind("ATDT", 0) == 0) found = bytes.ends_with(dialled + "\r");
    EXPECT_TRUE(found) << "CALL on the pager is the caller's number";
  }
  EXPECT_EQ(status(), " Waiting For A Call");
  EXPECT_FALSE(IsCountingDown(phase()));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls, Callers,
    ::testing::Values(
        CallCase{"IgnoredBeforeTheFirstRing", kList, "2", "CRRR", "5551230000",
                 {"Caller 5551230000 Sales Robot", "Caller Ignored: Sales Robot"}, -2},
        CallCase{"IgnoredAfterTheFirstRing", kList, "2", "RCRR", "5551230000",
                 {"Caller 5551230000 Sales Robot", "Caller Ignored: Sales Robot"}, -2},
        // Caller ID after the trigger ring: the countdown that started ends.
        CallCase{"IgnoredOnceTheCountdownRuns", kList, "1", "RCR", "5551230000",
                 {"Countdown Initiated", "Caller 5551230000 Sales Robot",
                  "Caller Ignored: Sales Robot"}, -2},
        CallCase{"NowAtTheTriggerRing", kList, "2", "CRR", "5559990001",
                 {"Caller 5559990001 Mum", "Paging At Once: Mum", "Dialed Pager"}, 2},
        CallCase{"NowAtTheTriggerRingAfterTheReport", kList, "2", "RCR", "5559990001",
                 {"Caller 5559990001 Mum", "Paging At Once: Mum", "Dialed Pager"}, 2},
        CallCase{"NowOnceTheCountdownRuns", kList, "1", "RC", "5559990001",
                 {"Countdown Initiated", "Caller 5559990001 Mum", "Paging At Once: Mum",
                  "Dialed Pager"}, 1},
        CallCase{"PageWithTheListsName", kList, "2", "CRR", "5552220000",
                 {"Caller 5552220000 Boss", "Countdown Initiated", "Dialed Pager"}, -1},
        CallCase{"NoLineMatches", kList, "2", "CRR", "5550000000",
                 {"Caller 5550000000 MODEM NAME", "Countdown Initiated", "Dialed Pager"}, -1},
        // No caller report by the trigger ring: the rule for calls without caller ID.
        CallCase{"UnknownIgnored", "unknown ignore\n", "2", "RR", "",
                 {"Caller Ignored: Unknown"}, -2},
        // ... and the report that comes after it has the last word.
        CallCase{"UnknownIgnoredThenAPageCaller", "unknown ignore\n", "1", "RCR", "5552220000",
                 {"Caller Ignored: Unknown", "Caller 5552220000 MODEM NAME",
                  "Countdown Initiated", "Dialed Pager"}, -1},
        CallCase{"UnknownNow", "unknown now Someone\n", "2", "RR", "",
                 {"Paging At Once: Someone", "Dialed Pager"}, 1}),
    PrintedName());
// clang-format on

TEST_F(PagingFixture, TheListsNameGoesWithTheEvents) {
  std::ofstream(folder / "callers.conf") << kList;
  startWatching("2", "1");
  std::vector<NotifyEvent> events;
  form().Events().setHistoryHook([&](const NotifyEvent& e) { events.push_back(e); });
  line.deliver(CallerIdOf("5552220000") + "\r\nRING\r\n");
  loop.runPending();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].id, "caller");
  EXPECT_EQ(events[0].callerName, "Boss");
  EXPECT_EQ(events[1].caller, "5552220000 Boss");
}

TEST_F(PagingFixture, WithoutAListEveryCallIsPagedAsAlways) {
  startWatching("1", "1");
  ringBurst(1);
  EXPECT_EQ(logMessages(), (Strings{"Zonbel Initiated", "Countdown Initiated"}));
  ASSERT_TRUE(runUntilStatus(" Dialing Pager", 2min));
}

}  // namespace
}  // namespace zonbel::test
