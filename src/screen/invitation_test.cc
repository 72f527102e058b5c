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
  EXPECT_THAT(invitations({"https://weixin.qq.com/g/AAA", "https://weixin.qq.com/g/AAA"}),
              ElementsAre("https://weixin.qq.com/g/AAA", "https://weixin.qq.com/g/AAA"));
}

TEST(InvitationsTest, OnlyTheExactPrefixCounts) {
  EXPECT_THAT(invitations({"HTTPS://WEIXIN.QQ.COM/G/AAA", "http://weixin.qq.com/g/AAA",
                           "https://weixin.qq.com/AAA", "https://weixin.qq.com/g", ""}),
              IsEmpty());
}

TEST(InvitationsTest, DataThatIsNotUtf8IsPassedOverAndTheRestStillCount) {
  EXPECT_THAT(invitations({"https://weixin.qq.com/g/\xFF\xFE", "\xC0\xAF https://weixin.qq.com/g/",
                           "https://weixin.qq.com/g/OK \xE4\xB8\xAD"}),
              ElementsAre("https://weixin.qq.com/g/OK \xE4\xB8\xAD"));
}

}  // namespace
}  // namespace tieba
