#include "testing/pictures/cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "screen/decode.h"
#include "screen/second_scan.h"

namespace tieba {
namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

year_month_day parsed(const std::string& iso) {
  std::smatch m;
  if (!std::regex_match(iso, m, std::regex(R"((\d{4})-(\d{2})-(\d{2}))"))) return {};
  return {std::chrono::year(std::stoi(m[1])), std::chrono::month(unsigned(std::stoi(m[2]))),
          std::chrono::day(unsigned(std::stoi(m[3])))};
}

// The month and day a validity line prints, read apart from the generator.
std::pair<unsigned, unsigned> printed_date(const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(R"((\d+)月(\d+)日前)")) &&
      !std::regex_search(line, m, std::regex(R"(^Valid until (\d+)/(\d+) and will update)"))) {
    return {0, 0};
  }
  return {unsigned(std::stoi(m[1])), unsigned(std::stoi(m[2]))};
}

std::string without(std::string text, const std::string& characters) {
  std::erase_if(text, [&](char c) { return characters.find(c) != std::string::npos; });
  return text;
}

// A table of seeds, two of every kind: what each card prints agrees with what
// it is said to mean.
TEST(CardPictureTest, TruthAgreesWithWhatIsPrinted) {
  const std::vector<std::string> kinds = testing::card_kinds();
  for (unsigned seed = 0; seed < 2 * kinds.size(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const testing::CardPicture card = testing::card_picture(seed);
    EXPECT_EQ(card.kind, kinds[seed % kinds.size()]);
    const year_month_day post = parsed(card.post_date);
    ASSERT_TRUE(post.ok()) << card.post_date;
    EXPECT_GE(int(post.year()), 2025);
    EXPECT_LE(int(post.year()), 2027);
    ASSERT_EQ(card.codes.size(), card.kind == "banner" ? 2u : 1u);
    for (const testing::CardTruth& code : card.codes) {
      EXPECT_TRUE(code.invitation.starts_with("https://weixin.qq.com/g/"));
      if (card.kind == "cropped code") {
        EXPECT_EQ(code.name_line + code.validity_line + code.group_name + code.valid_until, "");
        continue;
      }
      // The name line is the name, wrapped or not, after a prefix.
      const std::string name = without(code.name_line, "\n ");
      EXPECT_TRUE(name == without(code.group_name, " ") ||
                  name == "群聊:" + without(code.group_name, " ") ||
                  name == "群聊：" + without(code.group_name, " ") ||
                  name == "Group:" + without(code.group_name, " "))
          << code.name_line << " / " << code.group_name;
      const year_month_day until = parsed(code.valid_until);
      ASSERT_TRUE(until.ok()) << code.valid_until;
      EXPECT_EQ(printed_date(code.validity_line),
                std::make_pair(unsigned(until.month()), unsigned(until.day())))
          << code.validity_line;
      const auto days = (sys_days(until) - sys_days(post)).count();
      if (card.kind == "stale") {
        // Before the post, and near enough that the year rule gives its year.
        EXPECT_LT(days, 0);
        EXPECT_GT(days, -183);
      } else {
        EXPECT_GE(days, 0);
        EXPECT_LE(days, 7);
      }
    }
  }
}

// The codes under the text are readable: the screening finds them.
TEST(CardPictureTest, ScreeningFindsTheCodes) {
  const std::vector<std::string> kinds = testing::card_kinds();
  for (unsigned seed = 0; seed < 2 * kinds.size(); ++seed) {
    const testing::CardPicture card = testing::card_picture(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + card.kind);
    const std::vector<std::string> found = invitations_in(decode_grey(card.body));
    for (const testing::CardTruth& code : card.codes) {
      EXPECT_NE(std::find(found.begin(), found.end(), code.invitation), found.end())
          << code.invitation;
    }
  }
}

}  // namespace
}  // namespace tieba
