/*
 * Checks which symbol texts count as group invitations, and that a picture is read no more often
 * than needed. The filter tests pass literal texts, among them broken UTF-8 and look-alike hosts.
 * The tests of first_invitations() use noted(), whose readings record their index when called, so
 * that both the result and the calls made can be compared.
 */
#include "screen/invitation.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace tieba {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(InvitationsTest, KeepsTheSymbolsContainingThePrefixInOrder) {
  EXPECT_THAT(invitations({"https://weixin.qq.com/g/AAA", "https://example.com/",
                           "join: https://weixin.qq.com/g/BBB now"}),
              ElementsAre("https://weixin.qq.com/g/AAA", "join: https://weixin.qq.com/g/BBB now"));
  // Equal symbols are not merged.
  EXPECT_THAT(invitations({"https://weixin.qq.com/g/AAA", "https://weixin.qq.com/g/AAA"}),
              ElementsAre("https://weixin.qq.com/g/AAA", "https://weixin.qq.com/g/AAA"));
}

TEST(InvitationsTest, OnlyTheExactPrefixCounts) {
  // These fail, in turn, by case, by scheme, by the missing "g/", by the missing last slash and by
  // being empty.
  EXPECT_THAT(invitations({"HTTPS://WEIXIN.QQ.COM/G/AAA", "http://weixin.qq.com/g/AAA",
                           "https://weixin.qq.com/AAA", "https://weixin.qq.com/g", ""}),
              IsEmpty());
}

TEST(InvitationsTest, DataThatIsNotUtf8IsPassedOverAndTheRestStillCount) {
  // The bytes FF and FE never occur in UTF-8, and C0 AF is an overlong slash, which is invalid
  // too. Either one discards the whole symbol, though the prefix in it is intact. The last text
  // ends in a valid three-byte character and stays.
  EXPECT_THAT(invitations({"https://weixin.qq.com/g/\xFF\xFE", "\xC0\xAF https://weixin.qq.com/g/",
                           "https://weixin.qq.com/g/OK \xE4\xB8\xAD"}),
              ElementsAre("https://weixin.qq.com/g/OK \xE4\xB8\xAD"));
}

// Texts of codes as WeChat and others issue them: group invitations on both
// of WeChat's hosts count; WeCom groups, personal cards, official accounts
// and look-alike hosts do not.
struct HostCase {
  const char* text;
  bool counts;
};
// A bare prefix counts, as nothing need follow it. The host ending in ".example" fails because the
// prefix has a slash directly after ".com".
constexpr HostCase host_cases[] = {
    {"https://weixin.qq.com/g/AwYAAHxxAbCdEf", true},
    {"https://c.weixin.com/g/AwYAAHxxAbCdEf", true},
    {"scan: https://c.weixin.com/g/A1 (7 days)", true},
    {"https://c.weixin.com/g/", true},
    {"https://work.weixin.qq.com/gm/3a4b5c6d7e8f", false},
    {"https://u.wechat.com/EJ7e7tR4ld3P-example", false},
    {"http://weixin.qq.com/r/mp/AbCdEfGh", false},
    {"https://mp.weixin.qq.com/s/AbCdEfGh", false},
    {"http://c.weixin.com/g/AwYA", false},
    {"https://C.WEIXIN.COM/G/AwYA", false},
    {"https://c.weixin.com/AwYA", false},
    {"https://c.weixin.com.example/g/AwYA", false},
    {"https://weixin.com/g/AwYA", false},
    {"https://c.wechat.com/g/AwYA", false},
};

TEST(InvitationsTest, GroupInvitationsOnEitherHostCountAndOtherWeChatCodesDoNot) {
  for (const HostCase& c : host_cases) {
    EXPECT_EQ(holds_invitation(c.text), c.counts) << c.text;
    EXPECT_EQ(invitations({c.text}).size(), c.counts ? 1u : 0u) << c.text;
  }
  EXPECT_THAT(invitations({"https://u.wechat.com/X", "https://c.weixin.com/g/B\xFF",
                           "https://c.weixin.com/g/C", "https://weixin.qq.com/g/D"}),
              ElementsAre("https://c.weixin.com/g/C", "https://weixin.qq.com/g/D"));
}

// Readings that note when they are made.
std::vector<Reading> noted(const std::vector<std::vector<std::string>>& yields,
                           std::vector<int>& made) {
  std::vector<Reading> readings;
  for (std::size_t i = 0; i < yields.size(); ++i) {
    // `i` is copied, as the loop variable is gone when the reading runs. `made` and `yields` are
    // held by reference, so callers must pass variables that outlive the readings, not
    // temporaries.
    readings.push_back([&made, &yields, i] {
      made.push_back(int(i));
      return yields[i];
    });
  }
  return readings;
}

TEST(FirstInvitationsTest, TheFirstReadingWithAnInvitationDecidesAndTheRestAreNotMade) {
  const std::vector<std::vector<std::string>> yields{
      {"https://example.com/", "https://weixin.qq.com/g/B", "https://weixin.qq.com/g/A"},
      {"https://weixin.qq.com/g/C"}};
  std::vector<int> made;
  EXPECT_THAT(first_invitations(noted(yields, made)),
              ElementsAre("https://weixin.qq.com/g/B", "https://weixin.qq.com/g/A"));
  // Only reading 0 ran, and its invitations kept the symbols' order: B before A, without the C of
  // reading 1.
  EXPECT_THAT(made, ElementsAre(0));
}

// Both a reading without symbols and one whose symbols hold no invitation lead on to the next;
// reading 3 is never reached.
TEST(FirstInvitationsTest, ReadingsWithoutAnInvitationPassToTheNext) {
  const std::vector<std::vector<std::string>> yields{{},
                                                     {"https://example.com/", "no invitation"},
                                                     {"https://weixin.qq.com/g/D", "x"},
                                                     {"https://weixin.qq.com/g/E"}};
  std::vector<int> made;
  EXPECT_THAT(first_invitations(noted(yields, made)), ElementsAre("https://weixin.qq.com/g/D"));
  EXPECT_THAT(made, ElementsAre(0, 1, 2));
}

TEST(FirstInvitationsTest, NoneWhenNoReadingHasOne) {
  const std::vector<std::vector<std::string>> yields{{"a"}, {}, {"https://weixin.qq.com/"}};
  std::vector<int> made;
  EXPECT_THAT(first_invitations(noted(yields, made)), IsEmpty());
  EXPECT_THAT(made, ElementsAre(0, 1, 2));
  // With no readings at all the result is empty as well.
  EXPECT_THAT(first_invitations({}), IsEmpty());
}

}  // namespace
}  // namespace tieba
