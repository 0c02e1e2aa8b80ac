// Finding replies in what the modem sends back.
#include <gtest/gtest.h>

#include "comm/ReplyMatcher.h"

namespace zonbel {
namespace {

// Drains next() after each chunk, since one chunk may complete several replies or none.
std::vector<std::string> FeedAll(ReplyMatcher& matcher, const std::vector<std::string>& chunks) {
  std::vector<std::string> found;
  for (const std::string& chunk : chunks) {
    matcher.add(chunk);
    while (auto reply = matcher.next()) found.emplace_back(*reply);
  }
  return found;
}

TEST(ReplyMatcher, FindsRepliesInAnyCaseAcrossReads) {
  ReplyMatcher matcher;
  matcher.lookFor({"RING"});
  // The first RING is pieced together from three reads; the last chunk alone yields two, the final
  // one with no line end after it.
  EXPECT_EQ(FeedAll(matcher, {"\r\nri", "N", "g\r\n", "\r\nRING\r\nring"}),
            (std::vector<std::string>{"RING", "RING", "RING"}));
}

TEST(ReplyMatcher, TakesTheEarliestReplyAndUsesUpTheDataBeforeIt) {
  ReplyMatcher matcher;
  matcher.lookFor({"CONNECT", "BUSY", "NO CARRIER"});
  // Position in the data decides, not the order of the list: NO CARRIER comes out first though
  // CONNECT is listed first.
  EXPECT_EQ(FeedAll(matcher, {"xxNO CARRIER\r\nBUSY\r\nCONNECT"}),
            (std::vector<std::string>{"NO CARRIER", "BUSY", "CONNECT"}));
  EXPECT_EQ(matcher.held(), 0u);
}

TEST(ReplyMatcher, ForgetsEarlierDataWhenTheSearchChanges) {
  ReplyMatcher matcher;
  matcher.lookFor({"RING"});
  matcher.add("RIN");
  EXPECT_FALSE(matcher.next());
  // Even an identical list drops the held "RIN", so the "G" that follows completes nothing.
  matcher.lookFor({"RING"});
  matcher.add("G");
  EXPECT_FALSE(matcher.next());
}

TEST(ReplyMatcher, SwitchingKeepsWhatFollowedTheLastReply) {
  ReplyMatcher matcher;
  matcher.lookFor({"OK"});
  matcher.add("OK\r\nRI");
  EXPECT_EQ(matcher.next().value_or(""), "OK");
  // Unlike lookFor, this keeps the unread "\r\nRI", which "NG" then completes.
  matcher.switchTo({"RING"});
  matcher.add("NG");
  EXPECT_EQ(matcher.next().value_or(""), "RING");
}

TEST(ReplyMatcher, KeepsOnlyATailShorterThanTheLongestReply) {
  ReplyMatcher matcher;
  matcher.lookFor({"OK", "NO DIALTONE"});
  matcher.add(std::string(100000, 'x') + "NO DIALTON");
  EXPECT_FALSE(matcher.next());
  // NO DIALTONE has 11 characters, so an unfinished reply is at most 10 long: of 100010 bytes only
  // "NO DIALTON" need stay.
  EXPECT_EQ(matcher.held(), 10u);
  matcher.add("E");
  EXPECT_EQ(matcher.next().value_or(""), "NO DIALTONE");
}

TEST(ReplyMatcher, LookingForNothingHoldsNothing) {
  ReplyMatcher matcher;
  matcher.lookFor({});
  matcher.add("RING OK BUSY");
  EXPECT_FALSE(matcher.next());
  EXPECT_EQ(matcher.held(), 0u);
}

}  // namespace
}  // namespace zonbel
