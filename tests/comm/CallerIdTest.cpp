// Caller ID: the lines a modem with caller ID on sends around the rings are information. They
// name the caller once per call and never count as a reply, whatever the caller is called.
#include <gtest/gtest.h>

#include "comm/CallerIdFilter.h"
#include "comm/CallerIdLine.h"
#include "comm/ModemCommands.h"
#include "tests/comm/ModemRig.h"
#include "tests/support/CaseName.h"

namespace zonbel::test {
namespace {

using Events = std::vector<std::string>;

// The whole block iaxmodem sends before the first ring of a call from modem B.
const std::string kIaxBlock =
    "\r\nDATE=1222\r\n\r\nTIME=0003\r\n\r\nNAME=Modem B\r\n\r\nNMBR=2220002222\r\n"
    "\r\nANID=<NONE>\r\n\r\nUSER=modemB\r\n\r\nPASS=<NONE>\r\n\r\nCDID=<NONE>\r\n"
    "\r\nNDID=8531212\r\n";
const std::string kRing = "\r\nRING\r\n";

// Writes callers into the same list as the rig's ring and end events, so the tests can check their
// order too. The state is read at the moment of the callback, which gives entries such as "caller
// 2220002222 Modem B Armed". Call it before the far end sends; the lambda keeps a reference to the
// rig.
void RecordCallers(ModemRig& rig) {
  rig.modem.OnCallerId = [&rig](const CallerId& id) {
    rig.events.push_back("caller " + id.text() + " " + StateName(rig.modem.State()));
  };
}

// Makes each byte a read of its own, so the text is cut at every possible place. The arguments (1,
// c) build a string of one character.
std::vector<std::string> Bytes(const std::string& text) {
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  return bytes;
}

// Each entry of reads arrives on its own, which lets a row cut a key, a value or a line break in
// two.
struct CallerIdCase {
  const char* name;
  std::vector<std::string> reads;
  Events events;
};

std::ostream& operator<<(std::ostream& out, const CallerIdCase& c) { return out << c.name; }

class CallerIdWhileArmed : public ::testing::TestWithParam<CallerIdCase> {};

TEST_P(CallerIdWhileArmed, NamesTheCallerAndCountsOnlyTheRings) {
  ModemRig rig;
  RecordCallers(rig);
  rig.enter(ModemState::Armed);
  for (const std::string& read : GetParam().reads) {
    rig.farEndSends(read);
    // Gives the modem a turn after each read, so that it meets the cuts the row asks for.
    rig.loop.runPending();
  }
  // Longer than the quiet time that ends a report no ring follows, so a late or repeated caller
  // would still show up in the events.
  rig.loop.runFor(Millis(2000));
  EXPECT_EQ(rig.events, GetParam().events);
  EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  // Reports and rings are only listened to: nothing may be sent to the modem in answer.
  EXPECT_EQ(rig.sent(), "");
}

// The caller comes first because the ring that follows a report also closes it. In the row that
// starts with a ring, the caller therefore lands between the two rings.
const Events kCallerThenRing{"caller 2220002222 Modem B Armed", "ring Armed"};

INSTANTIATE_TEST_SUITE_P(
    Forms, CallerIdWhileArmed,
    ::testing::Values(
        CallerIdCase{"IaxBlockAndRingInOneRead", {kIaxBlock + kRing}, kCallerThenRing},
        CallerIdCase{"IaxBlockAByteAtATime", Bytes(kIaxBlock + kRing), kCallerThenRing},
        CallerIdCase{
            "SplitInsideKeyValueAndLineBreak",
            {"\r\nNM", "BR=22200", "02222\r", "\nNAME", " = Mod", "em B\r\n\r\nRI", "NG\r\n"},
            kCallerThenRing},
        CallerIdCase{"SpacesAroundTheEqualsSign",
                     {"\r\nDATE = 1222\r\n\r\nTIME = 0003\r\n\r\nNMBR = 2220002222\r\n"
                      "\r\nNAME = Modem B\r\n" +
                      kRing},
                     kCallerThenRing},
        CallerIdCase{
            "LowerCaseKeys", {"\r\nnmbr=2220002222\r\nname=Modem B\r\n" + kRing}, kCallerThenRing},
        CallerIdCase{
            "RingThenReportThenRing",
            {kRing, "\r\nDATE=1222\r\nTIME=0003\r\nNMBR=2220002222\r\nNAME=Modem B\r\n", kRing},
            {"ring Armed", "caller 2220002222 Modem B Armed", "ring Armed"}},
        CallerIdCase{
            "OutOfArea", {"\r\nNMBR = O\r\n" + kRing}, {"caller Out Of Area Armed", "ring Armed"}},
        CallerIdCase{"PrivateNumberAndName",
                     {"\r\nNMBR = P\r\n\r\nNAME = P\r\n" + kRing},
                     {"caller Private Armed", "ring Armed"}},
        CallerIdCase{"PrivateNumberWithAName",
                     {"\r\nNMBR=P\r\nNAME=Modem B\r\n" + kRing},
                     {"caller Private Modem B Armed", "ring Armed"}},
        CallerIdCase{
            "NameOnly", {"\r\nNAME=Modem B\r\n" + kRing}, {"caller Modem B Armed", "ring Armed"}},
        CallerIdCase{"NamesThatHoldReplies",
                     {"\r\nNMBR=2220002222\r\nNAME=RING OK BUSY ERROR\r\n" + kRing},
                     {"caller 2220002222 RING OK BUSY ERROR Armed", "ring Armed"}},
        CallerIdCase{"NameSplitInsideARingText",
                     {"\r\nNAME=BRI", "NGS\r\n" + kRing},
                     {"caller BRINGS Armed", "ring Armed"}},
        CallerIdCase{"ControlCharactersAndALongName",
                     {std::string("\r\nNMBR=22\x01"
                                  "2\r\nNAME=") +
                      std::string(40, 'x') + "\x1b[2J\r\n" + kRing},
                     {"caller 22?2 " + std::string(24, 'x') + " Armed", "ring Armed"}},
        // A lone CR is no line end: a name cannot carry a ring or a second caller in it.
        CallerIdCase{"ALoneCrInsideALineIsData",
                     {"\r\nNAME = X\rRING\rNMBR = 6665551212\r\n" + kRing},
                     {"caller X?RING?NMBR = 6665551212 Armed", "ring Armed"}},
        CallerIdCase{
            "LinesEndingInLfAlone", {"\nNMBR=2220002222\nNAME=Modem B\n" + kRing}, kCallerThenRing},
        // Code page 1252 letters stay as sent; its control characters (80-9F, 7F) do not.
        CallerIdCase{"ANameKeepsItsCodePageLetters",
                     {"\r\nNAME=M\xDCLLER \xE9\x85\x7F\x9F\xA0\xFF\r\n" + kRing},
                     {"caller M\xDCLLER \xE9???\xA0\xFF Armed", "ring Armed"}},
        CallerIdCase{
            "DateAndTimeOnlyNameNoOne", {"\r\nDATE=1222\r\nTIME=0003\r\n" + kRing}, {"ring Armed"}},
        CallerIdCase{"OtherKeysOnlyNameNoOne",
                     {"\r\nUSER=RINGO\r\nNDID=8531212\r\n" + kRing},
                     {"ring Armed"}},
        CallerIdCase{"AnUnknownKeyIsAnOrdinaryLine", {"\r\nNMBRX=RING\r\n"}, {"ring Armed"}},
        CallerIdCase{
            "ATextNotAtTheStartOfALineIsNoReport", {"\r\nxNMBR=5\r\n" + kRing}, {"ring Armed"}}),
    PrintedName());

// Pins the moment to the millisecond: after 989 ms nothing has been told, and one more brings the
// caller. The ring that comes later adds only itself, so a report already closed is not told
// twice.
TEST(CallerId, AReportThatNoRingFollowsEndsAfterAQuietSecond) {
  ModemRig rig;
  RecordCallers(rig);
  rig.enter(ModemState::Armed);
  rig.farEndSends(kIaxBlock);
  rig.loop.runFor(Millis(989));
  EXPECT_EQ(rig.events, Events{});
  rig.loop.runFor(Millis(1));
  EXPECT_EQ(rig.events, Events{"caller 2220002222 Modem B Armed"});
  rig.farEndSends(kRing);
  rig.loop.runPending();
  EXPECT_EQ(rig.events, kCallerThenRing);
}

// "TIME" could still become a report line while blanks follow it, so the filter has to hold it
// back. The 200 tabs show that this ends: what is held stays below kLongestCallerIdLine, and the
// rest goes on as ordinary text, in which the RING that follows is found.
TEST(CallerId, AHeadPaddedWithoutEndIsHeldNoLongerThanALineAndGoesOnAsText) {
  ModemRig rig;
  RecordCallers(rig);
  rig.enter(ModemState::Armed);
  rig.farEndSends("\r\nTIME" + std::string(200, '\t'));
  rig.loop.runPending();
  EXPECT_LT(rig.modem.heldCallerIdData(), kLongestCallerIdLine);
  rig.farEndSends("RING\r\n");
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Events{"ring Armed"});
}

TEST(CallerId, LinesWhileTheArmingReplyIsAwaitedEndNoWaitAndAreReportedAfterIt) {
  ModemRig rig;
  RecordCallers(rig);
  // Takes away the far end's automatic answer, so the only words that could end the wait are those
  // the test sends.
  rig.far.atReply.reset();
  Millis took = rig.armWhile(Millis(300),
                             [&] { rig.farEndSends("\r\nNMBR=2220002222\r\nNAME=OK ERROR\r\n"); });
  // The wait runs its full length. The OK in the name must not end it as a success, nor the ERROR
  // as a failure.
  EXPECT_EQ(took, Millis(10010));
  // No callback runs inside the wait; the caller is handed over only when the loop gets its next
  // turn.
  EXPECT_EQ(rig.events, Events{});
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Events{"caller 2220002222 OK ERROR Armed"});
}

// A real OK line behind the report ends the wait at once, after 300 ms. The ring in the same read
// must not be lost with it, and the caller's text puts the number first although the name arrived
// first.
TEST(CallerId, TheOkAfterTheLinesEndsTheArmingAndTheReport) {
  ModemRig rig;
  RecordCallers(rig);
  rig.far.atReply.reset();
  Millis took = rig.armWhile(Millis(300), [&] {
    rig.farEndSends("\r\nNAME=Modem B\r\nNMBR=2220002222\r\n\r\nOK\r\n" + kRing);
  });
  EXPECT_EQ(took, Millis(300));
  rig.loop.runPending();
  EXPECT_EQ(rig.events, kCallerThenRing);
}

TEST(CallerId, ANameLikeADialReplyDoesNotEndTheDial) {
  ModemRig rig;
  RecordCallers(rig);
  rig.enter(ModemState::Dialing);
  rig.farEndSends("\r\nNAME=NO CARRIER BUSY\r\n");
  // Long enough for the report to end by itself, so the caller is told while the state is still
  // Dialing.
  rig.loop.runFor(Millis(2000));
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
  // An N at the start of a line may begin NAME or NMBR, so it is held back. When "O CARRIER"
  // follows, the two parts must be joined again, or the reply that ends the dial would be missed.
  rig.farEndSends("\r\nN");
  rig.farEndSends("O CARRIER\r\n");
  rig.loop.runPending();
  EXPECT_EQ(rig.modem.State(), ModemState::Idle);
  EXPECT_EQ(rig.events, (Events{"caller NO CARRIER BUSY Dialing", "ended NO CARRIER Idle"}));
}

// The N is still held when the dial starts and has to be dropped there. Kept, it would join the
// later "O CARRIER" into "NO CARRIER" and end a call that had just begun.
TEST(CallerId, AHeldLineStartFromBeforeTheDialIsNoPartOfItsReply) {
  ModemRig rig;
  rig.enter(ModemState::Idle);
  rig.farEndSends("\r\nN");
  rig.loop.runPending();
  rig.modem.ModemDial("5551212");
  rig.farEndSends("O CARRIER\r\n");
  rig.loop.runPending();
  EXPECT_EQ(rig.modem.State(), ModemState::Dialing);
}

TEST(CallerId, AReportCutByStoppingTheModemIsDropped) {
  ModemRig rig;
  RecordCallers(rig);
  rig.enter(ModemState::Armed);
  rig.farEndSends("\r\nNMBR=2220002222\r\nNAME=Mod");
  rig.loop.runPending();
  // Stopping has to forget both the finished number and the half name. After arming again, "em B"
  // is then plain text, and the long run shows that no caller turns up after the quiet time
  // either.
  rig.modem.ModemStop();
  rig.arm();
  rig.farEndSends("em B\r\n" + kRing);
  rig.loop.runFor(Millis(2000));
  EXPECT_EQ(rig.events, Events{"ring Armed"});
}

TEST(CallerId, NoReplyTextOccursInAKeySoHoldingALineStartDelaysNoReply) {
  using namespace ModemCommands;
  // A line start is held while it may still become a key; a reply text inside a key could be held
  // with it and come late. The search covers any position in the key, not just its beginning. The
  // replies are listed by hand, so a new one must be added here to be checked against the keys.
  for (std::string_view key : CallerIdKeys())
    for (std::string_view reply :
         {OkMsg, ErrorMsg, RingMsg, BusyMsg, ConnectMsg, VoiceMsg, NoCarrierMsg, NoDialToneMsg})
      EXPECT_EQ(key.find(reply), std::string_view::npos) << key << " holds " << reply;
}

}  // namespace
}  // namespace zonbel::test

namespace zonbel::test {
namespace {

// "P" and "O" say why there is no number; a number that merely reads like them does not.
TEST(CallerIdReport, TellsAWithheldNumberFromAShownOne) {
  // The whole value has to match, in either case of letter: "o" counts as out of area, but "PP" is
  // taken as a number although it starts with P.
  const std::pair<const char*, Withheld> cases[] = {{"P", Withheld::Private},
                                                    {"o", Withheld::OutOfArea},
                                                    {"2220002222", Withheld::No},
                                                    {"PP", Withheld::No}};
  for (const auto& [value, withheld] : cases) {
    // A new report for each row, so that nothing from the row before can colour the result.
    CallerIdReport report;
    report.add(CallerIdLine{"NMBR", value});
    EXPECT_EQ(report.take().withheld, withheld) << value;
  }
}

}  // namespace
}  // namespace zonbel::test
